#!/usr/bin/env bash
# Builds the runtime in Release and runs its main program. Without
# arguments it plays the scripted demo movie headless and writes its frames
# as PNG files.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYR_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target vyr
if [ $# -eq 0 ]; then
  frames=build/release/demo-frames
  rm -rf "$frames"
  echo "Playing the scripted demo movie; its frames go to $frames"
  exec build/release/platform/ios/vyr --headless --frames 120 --png "$frames" build/release/demo/scripted.swf
fi
exec build/release/platform/ios/vyr "$@"
