#!/usr/bin/env bash
# Runs the built kelmira-tool as a user would and checks output and exit codes.
set -u
TOOL="$1"
fail=0
expect() { # expect NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then echo "FAIL $1: expected [$2] got [$3]"; fail=1; else echo "ok $1"; fi
}
expect perft "1920" "$("$TOOL" perft startpos 2)"
expect chinese "炮二平五" "$("$TOOL" chinese startpos h2e2)"
expect parse "h2e2 legal" "$("$TOOL" parse startpos 炮二平五)"
"$TOOL" chinese startpos e3e5 >/dev/null 2>/tmp/kelmira-cli-err.$$; code=$?
expect illegal-exit "1" "$code"
expect illegal-stderr "1" "$(grep -c 'illegal move e3e5' /tmp/kelmira-cli-err.$$)"
rm -f /tmp/kelmira-cli-err.$$
"$TOOL" >/dev/null 2>&1; expect usage-exit "1" "$?"
# A generated collection: legal games, two to a file, read whole by the book maker.
GAMES="$(mktemp -d)"
expect games "5 games in 3 files" "$("$TOOL" games "$GAMES/g" --count 5 --per-file 2 --seed 3)"
expect games-files "3" "$(ls "$GAMES/g" | wc -l)"
expect games-made "   3个棋谱文件, 5局棋, 失败0局" \
  "$("$TOOL" book make --dir "$GAMES/g" --out "$GAMES/g.obk" --minplies 10 --undecided-as-draw | tail -1 | cut -d, -f1-3)"
"$TOOL" games "$GAMES/h" --count 0 >/dev/null 2>&1; expect games-bad-count "1" "$?"
rm -rf "$GAMES"
exit $fail
