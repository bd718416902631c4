#!/usr/bin/env bash
# Runs the tests of code that threads share (worker isolates, Mutex and
# Condition, safepoints, the isolate states, message channels, background
# workers and their players, the background work manager, fonts shaped by
# several threads, device fonts read while their tables are released,
# background posts to a player that drains its messages or tears down,
# asynchronous file streams, the shader jobs' workers, shader blends and
# fills painted in bands (each band and the main part through an instance of
# its own), the local
# connections' segment lock, the
# process's player list walked while other threads add and remove players,
# network handlers removed while another thread polls them, socket connects
# stopped from another thread, the threaded socket connection, the platform's
# events and its pool of background workers, a stream's media message queue,
# the glyph renderer's caches shared by two players' threads, device glyphs
# drawn among them, the network loaders whose transfer threads post to a
# player that cancels their tasks, over loopback servers of the tests,
# permission answers from the prompts' threads completed on the main run loop)
# under ThreadSanitizer, in a clang build of its own (build/tsan, or the
# folder given), configured with -DVYR_TSAN=ON on first use. Only the programs
# that hold these tests are built.
# Usage: tools/tsan-workers.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/tsan}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVYR_TSAN=ON -DVYR_TESTS=ON
fi
ninja -C "$build" test_vm_builtins test_api test_fontengine_font test_fontengine_layout test_player_core \
  test_platform_ios_system test_player_media test_player_text_glyph test_player_net test_platform_ios_net \
  test_player_render
# halt_on_error: a race fails the run at once, with its report.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
"$build/tests/vm/builtins/test_vm_builtins" \
  --gtest_filter='WorkerPrimitives*:IsolateIdAllocator*:IsolateState*:WorkerCore*:*MutexCondition*:ConcurrencyWithoutWorkers*'
"$build/tests/api/test_api" --gtest_filter='MessageChannelApi*:WorkerApi*:BackgroundWorker*:AsyncFileStream*:ShaderJobApi*'
"$build/tests/player/text/fontengine/font/test_fontengine_font" --gtest_filter='DeviceFontTest.Threads*'
"$build/tests/player/render/test_player_render" --gtest_filter='ShaderBlendTest.*:ShaderFillTest.*:ShaderFilterTest.*'
"$build/tests/player/text/fontengine/layout/test_fontengine_layout" --gtest_filter='LookupCacheTest.Threads*'
"$build/tests/player/core/test_player_core" \
  --gtest_filter='AsyncServiceRaceTest.*:BackgroundWorkManager*:WorkerRunLoop*:AsyncTaskListTest.AThreadInsideATask*:AsyncTaskListTest.APurgeWhileTeardown*:AsyncTaskListTest.ACancelWaits*:PlayerListTest.*:NetworkHandlerList.*:PermissionRequestsTest.*'
"$build/tests/platform/ios/system/test_platform_ios_system" \
  --gtest_filter='ThreadedSocketConnection*:HangingConnect*:PlatformSocket.*:SocketSelector.*:*Pair*:BackgroundThreadManager*:PlatformEvent*:LocalConnectionSegment*'
"$build/tests/player/media/test_player_media" --gtest_filter='MediaMessageQueueTest.ProducerAndConsumers*'
"$build/tests/player/text/glyph/test_player_text_glyph" --gtest_filter='GlyphfieldTest.Threads*:EngineOutlineSourceTest.Threads*'
"$build/tests/player/net/test_player_net" --gtest_filter='PlatformUrlStream*:NetworkLoader*:StreamEvents*:LoadFile*:PlayerLoaderHost*:Referer*'
"$build/tests/platform/ios/net/test_platform_ios_net"
