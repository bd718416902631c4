#!/usr/bin/env bash
# Builds the runtime in Release and runs its main program.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYR_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target vyr
exec build/release/platform/ios/vyr "$@"
