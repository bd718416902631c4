#!/usr/bin/env bash
# Builds the runtime and the game in Release and runs the main program.
# Without arguments it plays the game: in a window until it is closed when a
# display is named (DISPLAY), on the user's own store, else headless on a
# fresh store under build/, writing its frames as PNG files while a touch
# file plays it from the home screen to a weapon; either way it says where
# the store is.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYR_TESTS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target vyr game_movie
if [ $# -eq 0 ]; then
  bundle=build/release/game/bundle
  if [ -n "${DISPLAY:-}" ]; then
    data="${XDG_DATA_HOME:-$HOME/.local/share}"
    echo "Playing the game in a window until it is closed; it keeps its store under $data/vyr"
    exec build/release/platform/ios/vyr --window --bundle "$bundle" app:/game.swf
  fi
  frames=build/release/game-frames
  # A fresh device each run: a store kept from the last would count its visits.
  device="$PWD/build/release/game-device"
  rm -rf "$frames" "$device"
  echo "Playing the game headless from start-up to a weapon on a fresh store under $device/vyr;"
  echo "its frames go to $frames"
  XDG_DATA_HOME="$device" exec build/release/platform/ios/vyr --headless --screen 768x1024 --frames 720 --png "$frames" \
    --touches tests/game/flow-weapon.touches --bundle "$bundle" app:/game.swf
fi
exec build/release/platform/ios/vyr "$@"
