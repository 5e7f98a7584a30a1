#!/usr/bin/env bash
# Makes the starter opening book assets/book/vantor.obk from a folder of game
# files, by default the master games of the Chinese Chess Practical Dataset
# (CCPD, github.com/Yvonne761/Chinese-Chess-Practical-Dataset, CC BY 4.0).
# Usage: tools/make-starter-book.sh [FOLDER_OF_PGN_FILES] [OUT]
#   Without a folder, ../shared/masters/ccpd-masters.tar.xz is unpacked into a
#   temporary folder and used.
set -euo pipefail
cd "$(dirname "$0")/.."
TOOL=build/bin/kelmira-tool
OUT="${2:-assets/book/vantor.obk}"
[ -x "$TOOL" ] || cmake --build build --target kelmira-tool
FOLDER="${1:-}"
TMP=""
MADE="$(mktemp -u --suffix=.obk)"
trap 'rm -rf "$TMP" "$MADE" "$MADE.log"' EXIT
if [ -z "$FOLDER" ]; then
  TMP="$(mktemp -d)"
  tar -xJf ../shared/masters/ccpd-masters.tar.xz -C "$TMP"
  FOLDER="$TMP/games"
fi
rm -f "$OUT" "$OUT.log"
# The book maker of the window with its default thresholds (plies 1-2: 50
# games, 30 wins, score 100; plies 3-10: 5, 3, 8; later: 3, 2, 5; games of
# at least 50 plies with a result), over the first 60 plies; then only the
# enabled moves are kept, so that the shipped file stays small.
"$TOOL" book make --dir "$FOLDER" --out "$MADE" --maxply 60
"$TOOL" book prune "$MADE"
cp "$MADE" "$OUT"
ls -l "$OUT"
