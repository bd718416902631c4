#!/usr/bin/env bash
# Runs every libFuzzer target of a build (default build/test) for a bounded
# time (FUZZ_SECONDS, default 30) over its seed corpus, all targets at once:
# each is bounded by its own clock, so the step takes that long whatever the
# number of targets or cores. A target `<name>_fuzzer` takes its seeds from
# the folder `<name>-seeds` of the build tree (written at build time, or by a
# `make_<name>_seeds` program of the build); what it finds interesting stays
# in `<name>-corpus` for the next run. A crash leaves its input in the build
# folder and fails. A fault inside jxrlib ends only the codec's child
# process, so the target goes on; the crash file its handler left is listed
# as a finding of the library.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/test}
seconds=${FUZZ_SECONDS:-30}
# CI explores the same inputs on every run, so that what it finds is found
# again and no landing depends on luck; elsewhere each run explores anew.
if [ -n "${CI:-}" ]; then seed=${FUZZ_SEED:-1}; else seed=${FUZZ_SEED:-0}; fi
targets=$(find "$build/tests/fuzz" -maxdepth 1 -type f -executable -name '*_fuzzer' 2>/dev/null | sort)
if [ -z "$targets" ]; then
  echo "fuzz: no fuzz targets in $build (a clang build with VYR_FUZZ makes them)"
  exit 0
fi

# The targets share the cores, and an input's time limit is in wall time:
# it grows with the number of targets each core runs at once, so that the
# processor time an input may take stays about 10 s on two cores as on many.
count=$(echo "$targets" | wc -l)
cores=$(nproc)
input_limit=$((10 * ((count + cores - 1) / cores)))

run_target() { # target path
  local target=$1 name
  name=$(basename "$target" _fuzzer)
  local corpus="$build/fuzz/$name-corpus" seeds="$build/fuzz/$name-seeds"
  mkdir -p "$corpus" "$seeds"
  if [ -x "$build/tests/fuzz/make_${name}_seeds" ]; then
    "$build/tests/fuzz/make_${name}_seeds" "$seeds"
  fi
  "$target" -seed="$seed" -max_total_time="$seconds" -max_len=4096 -timeout="$input_limit" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/$name-" "$corpus" "$seeds" >"$build/fuzz/$name.log" 2>&1
}

mkdir -p "$build/fuzz"
started="$build/fuzz/.started"
touch "$started"
echo "fuzz: $count targets for ${seconds}s each, ${input_limit}s at most an input"
pids=()
for target in $targets; do
  run_target "$target" &
  pids+=("$!:$target")
done
failed=0
stat() { grep -E "^stat::$1:" "$build/fuzz/$name.log" | awk '{print $2}'; }
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  target=${entry#*:}
  name=$(basename "$target" _fuzzer)
  if wait "$pid"; then
    # The rate shows a target too slow to explore much in the time given.
    library=$(find "$build/fuzz" -maxdepth 1 -name "$name-crash-*" -newer "$started" | sort)
    if [ -z "$library" ]; then
      echo "fuzz: $name $(stat number_of_executed_units) inputs ($(stat average_exec_per_sec) a second), no finding"
    else
      echo "fuzz: $name $(stat number_of_executed_units) inputs ($(stat average_exec_per_sec) a second)," \
        "library findings (a child process faulted; the input was refused):"
      echo "$library" | sed 's/^/fuzz:   /'
    fi
  else
    tail -50 "$build/fuzz/$name.log"
    echo "fuzz: $name found a failing input"
    failed=1
  fi
done
exit $failed
