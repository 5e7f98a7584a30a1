#!/usr/bin/env bash
# Time to depth of the built vantor: from the start position and two middle
# games, one "go movetime" search each, the time and nodes at which every
# iteration completed.
# Usage: bench/vantor_depth.sh [MILLISECONDS] [ENGINE] [THREADS]   (default 10000, build/bin/vantor, 1)
set -euo pipefail
cd "$(dirname "$0")/.."
MS="${1:-10000}"
ENGINE="${2:-build/bin/vantor}"
THREADS="${3:-1}"
positions=(
  "startpos"
  # two middle games of fairy-stockfish's self-play (games 2 and 7 of the shared collection)
  "startpos moves b2b4 b9c7 d0e1 g6g5 b4a4 b7a7 a4i4 g9i7 b0c2 h7h4 a0b0 i6i5 b0b7 c7e8 h2h9 i9h9 i4i7 a7i7 b7i7 a9b9 c2d0 h4f4 h0i2 b9b0"
  "startpos moves g3g4 h7e7 h2c2 b7b5 b2b3 a6a5 g0e2 b5i5 h0i2 b9a7 c2b2 i5b5 a0a2 b5b2 a2b2 e7b7 b2a2 b7b0 a2a0 b0b1 i0i1 b1b2 a0a2 b2i2 i1i2 a9a8 i2f2 i9i8 f2f6 g9e7"
)
for pos in "${positions[@]}"; do
  echo "position $pos"
  {
    printf 'uci\nsetoption name Threads value %s\nisready\nposition %s\ngo movetime %s\n' "$THREADS" "$pos" "$MS"
    sleep $(( MS / 1000 + 2 ))
    printf 'quit\n'
  } | "$ENGINE" | grep -E '^info depth [0-9]+ score -?[0-9]+ time|^info depth [0-9]+ score mate -?[0-9]+ time' \
    | grep -v 'bound' | sed -E 's/^info depth ([0-9]+) score (mate )?(-?[0-9]+) time ([0-9]+) nodes ([0-9]+).*/  depth \1  time \4 ms  nodes \5  score \2\3/'
done
