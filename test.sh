#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMIRA_TESTS=ON -DKELMIRA_BENCH=ON
cmake --build build
(cd build && ctest --output-on-failure --timeout 600 -j"$(nproc)")

# Every C++ file formatted as .clang-format says.
./scripts/check-format.sh

# The unit tests of the cores again, under AddressSanitizer and UndefinedBehaviorSanitizer.
./scripts/sanitize.sh

# Brief fuzzing of every parser of outside input, when clang is there.
if command -v clang++ >/dev/null 2>&1; then
  ./scripts/fuzz.sh "${KELMIRA_FUZZ_SECONDS:-20}"
fi
