#!/usr/bin/env bash
# Builds the project with the sanitizers and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE=ON -DVYR_TESTS=ON >/dev/null
cmake --build build/test -j "$jobs"
cd build/test
ctest -j "$jobs" --output-on-failure --timeout 300 "$@"
