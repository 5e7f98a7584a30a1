#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as .clang-format says.
# With --fix, formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files -- '*.cpp' '*.h' | grep -v -E '\.inc$')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/kelmira-format.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/kelmira-format.$$ | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  rm -f /tmp/kelmira-format.$$
  echo "Run scripts/check-format.sh --fix"
  exit 1
fi
rm -f /tmp/kelmira-format.$$
echo "formatting: ${#files[@]} files as .clang-format says"
