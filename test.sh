#!/usr/bin/env bash
# Builds the project once with clang, AddressSanitizer, UndefinedBehaviorSanitizer
# and the fuzzers' coverage instrumentation, fuzzes each target for a bounded
# time, then runs every test through CTest (last, so that its summary closes
# the output).
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVYR_SANITIZE=ON -DVYR_FUZZ=ON -DVYR_TESTS=ON >/dev/null
cmake --build build/test -j "$jobs"
tools/fuzz.sh build/test
cd build/test
ctest -j "$jobs" --output-on-failure --timeout 300 "$@"
