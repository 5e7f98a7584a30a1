#!/usr/bin/env bash
# The screen connector's scan on a 480 x 530 board of the test opponent, under
# a virtual X server: one whole scan (read, 90 signatures, plausibility,
# difference) with shared memory and with plain GetImage, and its parts.
# Usage: bench/connector_scan.sh [BUILD_DIR] [benchmark options...]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="$(realpath "${1:-build}")"
shift || true
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bench/bench_connector" "$@"
