#!/usr/bin/env bash
# Builds the runtime in Release and runs its main program. Without
# arguments it plays the demo bundle: in a window until it is closed when a
# display is named (DISPLAY), else headless, writing 120 frames as PNG files.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYR_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target vyr
if [ $# -eq 0 ]; then
  bundle=build/release/demo/bundle
  if [ -n "${DISPLAY:-}" ]; then
    echo "Playing the demo bundle in a window until it is closed"
    exec build/release/platform/ios/vyr --window --bundle "$bundle" "$bundle/scripted.swf"
  fi
  frames=build/release/demo-frames
  rm -rf "$frames"
  echo "Playing the demo bundle headless; its frames go to $frames"
  exec build/release/platform/ios/vyr --headless --frames 120 --png "$frames" --bundle "$bundle" "$bundle/scripted.swf"
fi
exec build/release/platform/ios/vyr "$@"
