#!/usr/bin/env bash
# Builds the project with the sanitizers, fuzzes the ABC reader for a bounded
# time when clang is there, then runs every test through CTest (last, so that
# its summary closes the output).
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE=ON -DVYR_TESTS=ON >/dev/null
cmake --build build/test -j "$jobs"
tools/fuzz-abc-reader.sh
cd build/test
ctest -j "$jobs" --output-on-failure --timeout 300 "$@"
