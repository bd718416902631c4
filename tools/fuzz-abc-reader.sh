#!/usr/bin/env bash
# Builds the ABC reader's fuzzer with clang in build/fuzz and runs it for a
# bounded time (ABC_FUZZ_SECONDS, default 30) over a seed corpus that the
# assembler writes. Inputs it finds interesting stay in build/fuzz/abc-corpus
# for the next run; a crash leaves its input in build/fuzz/ and fails.
# Without clang++ (or its fuzzer runtime) it does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${ABC_FUZZ_SECONDS:-30}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz-abc-reader: clang++ not found, skipped"
  exit 0
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer -o /dev/null - >/dev/null 2>&1; then
  echo "fuzz-abc-reader: clang's libFuzzer runtime not found, skipped"
  exit 0
fi

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVYR_SANITIZE=ON -DVYR_FUZZ=ON -DVYR_TESTS=OFF >/dev/null
cmake --build build/fuzz --target abc_reader_fuzzer make_abc_seeds

corpus=build/fuzz/abc-corpus
seeds=build/fuzz/abc-seeds
rm -rf "$seeds"
mkdir -p "$corpus" "$seeds"
build/fuzz/tests/fuzz/make_abc_seeds "$seeds"
build/fuzz/tests/fuzz/abc_reader_fuzzer -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/ "$corpus" "$seeds"
