#!/usr/bin/env bash
# Nodes per second of the built vantor from the start position, one thread:
# the last completed iteration of a "go movetime" search.
# Usage: bench/vantor_nps.sh [MILLISECONDS]     (default 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
MS="${1:-10000}"
line=$({
  printf 'uci\nisready\nposition startpos\ngo movetime %s\n' "$MS"
  sleep $(( MS / 1000 + 2 ))
  printf 'quit\n'
} | build/bin/vantor | grep -E '^info depth' | tail -1)
echo "$line"
echo "$line" | sed -E 's/.* nodes ([0-9]+) nps ([0-9]+) .*/\2 nodes per second (\1 nodes)/'
