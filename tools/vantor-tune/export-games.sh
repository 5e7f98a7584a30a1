#!/usr/bin/env bash
# Writes the games of PGN files (one game or many each) as lines for vantor-tune: the result, then the
# coordinate moves from the start position. Games with another start or no
# result are left out.
# Usage: tools/vantor-tune/export-games.sh OUT FILE.pgn...   (kelmira-tool from build/bin)
set -euo pipefail
cd "$(dirname "$0")/../.."
out="$1"
shift
: > "$out"
for f in "$@"; do
  count=$(build/bin/kelmira-tool pgn "$f" --list | wc -l)
  for ((g = 1; g <= count; ++g)); do
    build/bin/kelmira-tool pgn "$f" --game "$g" | awk -v start="rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w" '
      /^Result: / { result = $2 }
      /^FEN: / { fen = substr($0, 6) }
      /^[a-i][0-9][a-i][0-9] / { moves = moves " " $1 }
      END {
        if (fen == start && (result == "1-0" || result == "0-1" || result == "1/2-1/2"))
          print result moves
      }' >> "$out"
  done
done
wc -l "$out"
