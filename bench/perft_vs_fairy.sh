#!/usr/bin/env bash
# Times kelmira-tool's perft against fairy-stockfish's own "go perft" on the
# same position and depth, one after the other on one thread each.
# Usage: bench/perft_vs_fairy.sh [DEPTH] [FEN]     (defaults: 5, the start position)
# Needs a built tree (./test.sh or ./run.sh) and fairy-stockfish.
set -euo pipefail
cd "$(dirname "$0")/.."
DEPTH="${1:-5}"
FEN="${2:-rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w}"
TOOL=build/bin/kelmira-tool
FAIRY=$(command -v fairy-stockfish || echo /usr/games/fairy-stockfish)

now() { date +%s%N; }

start=$(now)
ours=$("$TOOL" perft "$FEN" "$DEPTH" | tail -1)
end=$(now)
ours_ms=$(( (end - start) / 1000000 ))

start=$(now)
theirs=$(printf 'setoption name UCI_Variant value xiangqi\nposition fen %s - - 0 1\ngo perft %s\nquit\n' "$FEN" "$DEPTH" \
  | "$FAIRY" | sed -n 's/^Nodes searched: //p')
end=$(now)
theirs_ms=$(( (end - start) / 1000000 ))

printf '%-16s %12s nodes  %8d ms\n' "kelmira-tool" "$ours" "$ours_ms"
printf '%-16s %12s nodes  %8d ms\n' "fairy-stockfish" "$theirs" "$theirs_ms"
if [ "$ours" != "$theirs" ]; then
  echo "node counts differ" >&2
  exit 1
fi
