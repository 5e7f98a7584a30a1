#!/usr/bin/env bash
# Book making end to end (list, read, replay, keys, collection, SQLite) with
# kelmira-tool book make, the code of the window's 制作开局库:
#   - a generated collection of random legal games (kelmira-tool games, made
#     once into FOLDER), one game a file and 1000 games a file;
#   - the master games of ../shared/masters (Big5, one game a file).
# Each is made on one core (--one-thread) and with the files read ahead on a
# second thread. Prints games per second and the peak resident set.
# Usage: bench/book_make.sh [GAMES] [FOLDER]   (defaults 100000, /tmp/kelmira-bench-games)
set -euo pipefail
cd "$(dirname "$0")/.."
GAMES="${1:-100000}"
FOLDER="${2:-/tmp/kelmira-bench-games}"
TOOL=build/bin/kelmira-tool
[ -x "$TOOL" ] || cmake --build build --target kelmira-tool
mkdir -p "$FOLDER"
if [ ! -f "$FOLDER/single-$GAMES.done" ]; then
  rm -rf "$FOLDER/single-$GAMES" "$FOLDER/many-$GAMES"
  "$TOOL" games "$FOLDER/single-$GAMES" --count "$GAMES" --seed 1
  "$TOOL" games "$FOLDER/many-$GAMES" --count "$GAMES" --per-file 1000 --seed 1
  touch "$FOLDER/single-$GAMES.done"
fi
if [ ! -d "$FOLDER/masters/games" ] && [ -f ../shared/masters/ccpd-masters.tar.xz ]; then
  mkdir -p "$FOLDER/masters"
  tar -xJf ../shared/masters/ccpd-masters.tar.xz -C "$FOLDER/masters"
fi

run() { # run NAME DIR [OPTIONS...]
  local name="$1" dir="$2"
  shift 2
  local out="$FOLDER/bench.obk"
  rm -f "$out" "$out.log"
  local start end counts
  start=$(date +%s.%N)
  counts=$(/usr/bin/time -f "%M" -o "$FOLDER/rss" "$TOOL" book make --dir "$dir" --out "$out" "$@" | tail -1)
  end=$(date +%s.%N)
  local games
  games=$(echo "$counts" | sed -E 's/^ *([0-9]+).*/\1/')
  awk -v n="$name" -v g="$games" -v s="$start" -v e="$end" -v r="$(cat "$FOLDER/rss")" 'BEGIN {
    printf "%-34s %7d games %6.2f s %8.0f games/s  peak RSS %4.0f MB\n", n, g, e - s, g / (e - s), r / 1024 }'
  echo "    $counts"
  rm -f "$out" "$out.log"
}

for threads in --one-thread ""; do
  label=${threads:+one core}
  label=${label:-two threads}
  run "generated, one a file ($label)" "$FOLDER/single-$GAMES" --undecided-as-draw $threads
  run "generated, 1000 a file ($label)" "$FOLDER/many-$GAMES" --undecided-as-draw $threads
  [ -d "$FOLDER/masters/games" ] && run "masters, Big5 ($label)" "$FOLDER/masters/games" $threads
done
