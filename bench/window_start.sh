#!/usr/bin/env bash
# Milliseconds from starting kelmira to its main window being mapped, under a
# virtual X server, measured from outside: each run starts the program in a
# fresh program folder of its own (the program, vantor, its book, the pictures and the
# sounds of the build) and polls the server until a window named "Kelmira" is
# viewable. Prints each run and the median.
# Usage: bench/window_start.sh [BIN_DIR] [RUNS]     (default build/bin, 5 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="$(realpath "${1:-build/bin}")"
RUNS="${2:-5}"

if [ -z "${KELMIRA_BENCH_UNDER_X:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" env KELMIRA_BENCH_UNDER_X=1 "$0" "$BIN" "$RUNS"
fi

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# True when the program's top-level window titled "Kelmira" (class "kelmira")
# is viewable; Qt's own helper windows carry the title without the class.
mapped() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Kelmira": \("kelmira"/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

times=()
for run in $(seq "$RUNS"); do
  folder=$(mktemp -d)
  cp "$BIN/kelmira" "$BIN/vantor" "$BIN/vantor.obk" "$folder/"
  ln -s "$BIN/png" "$folder/png"
  ln -s "$BIN/wav" "$folder/wav"
  start=$(now_ms)
  "$folder/kelmira" >/dev/null 2>&1 &
  pid=$!
  shown=""
  while [ $(( $(now_ms) - start )) -lt 30000 ]; do
    if mapped; then
      shown=$(( $(now_ms) - start ))
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 0.3 # the engine leaves when its input closes
  rm -rf "$folder"
  if [ -z "$shown" ]; then
    echo "run $run: no window" >&2
    exit 1
  fi
  echo "run $run: $shown ms"
  times+=("$shown")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
echo "median: $median ms"
