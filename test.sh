#!/usr/bin/env bash
# Checks that no include runs up the floors of the house, then builds the
# project once with clang, AddressSanitizer, UndefinedBehaviorSanitizer
# and the fuzzers' coverage instrumentation, fuzzes each target for a bounded
# time, then runs every test through CTest (last, so that its summary closes
# the output). The window tests run on a virtual X server of their own,
# large enough for a phone's screen at scale 2.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
tools/check-floors.py .
jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVYR_SANITIZE=ON -DVYR_FUZZ=ON -DVYR_TESTS=ON >/dev/null
cmake --build build/test -j "$jobs"
tools/fuzz.sh build/test
# Xvfb picks a free display number and writes it to the descriptor given.
# Without -noreset the server resets whenever its last client leaves, and a
# window test connecting during the reset finds no X11 and gets SDL's
# offscreen driver instead.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1600x1600x24 -nolisten tcp -noreset 3>"$displayfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$displayfile" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(cat "$displayfile")"
cd build/test
# A suite that runs the main program headless over a touch file and then
# replays the same touches (the game's visible ends) takes several minutes
# under the sanitizers on two cores; the limit is there to end a hang.
ctest -j "$jobs" --output-on-failure --timeout 900 "$@"
