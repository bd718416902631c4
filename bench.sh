#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all (or those named).
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYR_TESTS=OFF -DVYR_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
status=0
for b in build/bench/bench/bench_*; do
  [ -x "$b" ] || continue
  if [ $# -gt 0 ] && [[ ! " $* " == *" $(basename "$b") "* ]]; then continue; fi
  echo "== $(basename "$b")"
  "$b" || status=1
  # Node sorts the same values, for its times beside the VM's.
  if [ "$(basename "$b")" = bench_array_sort ] && command -v node >/dev/null; then
    node bench/array_sort.js || status=1
  fi
done
exit $status
