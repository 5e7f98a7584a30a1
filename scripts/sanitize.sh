#!/usr/bin/env bash
# Builds the unit tests of the cores with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

TARGETS=(kelmira_rules_tests kelmira_search_tests kelmira_records_tests kelmira_control_core_tests kelmira_tool_tests
  kelmira_book_tests kelmira_connector_tests kelmira_connector_command_tests kelmira_settings_tests)
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMIRA_SANITIZE=ON \
  -DKELMIRA_TESTS=ON -DKELMIRA_BENCH=OFF >/dev/null
cmake --build build-sanitize --target "${TARGETS[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${TARGETS[@]}"; do
  echo "sanitized: $t"
  if ! build-sanitize/bin/"$t" --gtest_brief=1; then
    echo "FAILED under the sanitizers: $t"
    status=1
  fi
done
exit $status
