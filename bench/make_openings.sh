#!/usr/bin/env bash
# Writes the opening set for kelmira-tool match --openings (bench/openings.txt):
#   1. the first ten moves of every master game that starts from the start
#      position (../shared/masters, read with kelmira-tool pgn);
#   2. the most frequent lines of 8 plies, and some of 6 and 10, each position
#      once (a line whose red and black moves are those of a line taken
#      already, in another order, is left out), at most PER_FAMILY of them
#      sharing their first two plies, so that every opening family gets room;
#   3. each line judged by fairy-stockfish (xiangqi, depth 14): lines scored
#      beyond 60 centipawns for either side are left out.
# Usage: bench/make_openings.sh [OUT] [WORK]
#   (defaults bench/openings.txt and /tmp/kelmira-openings; WORK keeps the
#   unpacked games and the counted lines between runs)
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="${1:-bench/openings.txt}"
WORK="${2:-/tmp/kelmira-openings}"
TOOL=build/bin/kelmira-tool
ENGINE=/usr/games/fairy-stockfish
DEPTH=14
LIMIT_CP=60
PER_FAMILY=12
WANT8=80
WANT6=10
WANT10=10
[ -x "$TOOL" ] || cmake --build build --target kelmira-tool
[ -x "$ENGINE" ] || { echo "needs $ENGINE (Debian package fairy-stockfish)" >&2; exit 1; }
mkdir -p "$WORK"
if [ ! -d "$WORK/games" ]; then
  tar -xJf ../shared/masters/ccpd-masters.tar.xz -C "$WORK"
fi

# 1. Ten plies of each game, coordinates separated by blanks.
if [ ! -f "$WORK/lines.txt" ]; then
  for f in "$WORK"/games/*.pgn; do
    "$TOOL" pgn "$f" 2>/dev/null | awk '
      /^FEN: / { start = ($0 == "FEN: rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w") }
      /^[a-i][0-9][a-i][0-9] / { if (start && n < 10) line = line (n ? " " : "") $1; n++ }
      END { if (start && n >= 10) print line }'
  done > "$WORK/lines.tmp"
  mv "$WORK/lines.tmp" "$WORK/lines.txt"
fi
GAMES=$(wc -l < "$WORK/lines.txt")

# 2. Candidates: "plies count moves", most frequent first, one per position and
# at most PER_FAMILY per first two plies (for each length on its own).
awk '
  {
    n = split($0, w, " ")
    for (len = 6; len <= 10; len += 2) {
      p = w[1]; for (i = 2; i <= len; i++) p = p " " w[i]
      count[len " " p]++
    }
  }
  END {
    for (c in count) print count[c], c
  }' "$WORK/lines.txt" | sort -k1,1nr -k2,2n -k3 | awk -v per="$PER_FAMILY" '
  function sorted(a, n,   i, j, t) { # insertion sort of a[1..n] (mawk has no asort)
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  }
  function key(moves,   i, w, n, red, black, r, b, k) {
    n = split(moves, w, " ")
    r = 0; b = 0
    for (i = 1; i <= n; i++) if (i % 2) red[++r] = w[i]; else black[++b] = w[i]
    sorted(red, r); sorted(black, b)
    k = ""
    for (i = 1; i <= r; i++) k = k red[i] ","
    k = k "/"
    for (i = 1; i <= b; i++) k = k black[i] ","
    return k
  }
  {
    count = $1; len = $2
    moves = $3; for (i = 4; i <= NF; i++) moves = moves " " $i
    k = key(moves)
    if (seen[k]++) next
    family = len " " $3 " " $4
    if (families[family]++ >= per) next
    print len, count, moves
  }' > "$WORK/candidates.txt"

# 3. Judged by fairy-stockfish; it numbers ranks 1 to 10 where ours run 0 to 9.
coproc FAIRY { exec "$ENGINE"; }
say() { echo "$1" >&"${FAIRY[1]}"; }
say "uci"
say "setoption name UCI_Variant value xiangqi"
say "setoption name Threads value 1"
say "isready"
while read -r reply <&"${FAIRY[0]}"; do [ "$reply" = "readyok" ] && break; done
score() { # score MOVES: centipawns for the side to move, or "mate"
  local uci
  uci=$(echo "$1" | awk '{
    for (i = 1; i <= NF; i++) {
      m = $i
      $i = substr(m, 1, 1) (substr(m, 2, 1) + 1) substr(m, 3, 1) (substr(m, 4, 1) + 1)
    }
    print }')
  say "ucinewgame"
  say "position startpos moves $uci"
  say "go depth $DEPTH"
  local last=""
  while read -r reply <&"${FAIRY[0]}"; do
    case "$reply" in
      *" score cp "*) last=$(echo "$reply" | sed -E 's/.* score cp (-?[0-9]+).*/\1/') ;;
      *" score mate "*) last=mate ;;
      bestmove*) break ;;
    esac
  done
  echo "$last"
}

declare -A want=([6]=$WANT6 [8]=$WANT8 [10]=$WANT10)
declare -A kept=([6]=0 [8]=0 [10]=0)
: > "$WORK/kept.txt"
while read -r len count moves; do
  [ "${kept[$len]}" -lt "${want[$len]}" ] || continue
  cp=$(score "$moves")
  [ "$cp" != "mate" ] && [ -n "$cp" ] && [ "${cp#-}" -le "$LIMIT_CP" ] || continue
  kept[$len]=$((kept[$len] + 1))
  # shellcheck disable=SC2086
  names=$("$TOOL" chinese startpos $moves | paste -sd ' ')
  printf '%s\t%s\t%s\t%s\n' "$len" "$count" "$moves" "$names" >> "$WORK/kept.txt"
done < "$WORK/candidates.txt"
say "quit"

{
  echo "# Opening set for kelmira-tool match --openings, written by bench/make_openings.sh."
  echo "# Opening lines taken from the master games collection (CC BY 4.0): the Chinese Chess"
  echo "# Practical Dataset (CCPD), github.com/Yvonne761/Chinese-Chess-Practical-Dataset,"
  echo "# $GAMES games from the start position."
  echo "# Filtered: the most frequent lines of 6, 8 and 10 plies, each position once, at most"
  echo "# $PER_FAMILY lines sharing their first two plies; kept when fairy-stockfish (depth $DEPTH)"
  echo "# scores them within $LIMIT_CP centipawns of level."
  echo "# Each line: the moves from the start position, then their Chinese names."
  sort -t$'\t' -k1,1n -k2,2nr "$WORK/kept.txt" | awk -F'\t' '{ print $3 " # " $4 }'
} > "$OUT"
echo "$(grep -vc '^#' "$OUT") openings written to $OUT" >&2
