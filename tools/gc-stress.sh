#!/usr/bin/env bash
# Runs the test programs whose objects live in the collector (those that
# register a stress run with vyr_gc_stress_run) with every collector their
# fixtures make in one stress mode (tests/vm/gc/CollectorStress.h):
#   greedy          a full collection at every allocation (the default; some
#                   tests take minutes, which is why CI runs it only for the
#                   few quick suites vyr_gc_greedy_suites names)
#   incremental     what ./test.sh runs as the gc-stress entries
#   nonincremental  full collections from a threshold of 16 pages
# It uses the build of ./test.sh, bringing it up to date first.
# Usage: tools/gc-stress.sh [mode] [ctest options...]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-greedy}
[ $# -gt 0 ] && shift
case "$mode" in
  greedy|incremental|nonincremental) ;;
  *) echo "usage: tools/gc-stress.sh [greedy|incremental|nonincremental] [ctest options...]" >&2; exit 2 ;;
esac
build=build/test
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "tools/gc-stress.sh: no $build yet; run ./test.sh once first" >&2
  exit 2
fi
jobs=$(nproc)
cmake --build "$build" -j "$jobs"
# The folders of the programs with a stress run: their test lists name it.
mapfile -t folders < <(grep -rl --include='*_include.cmake' 'gc-stress/' "$build/tests" | xargs -n1 dirname | sort -u)
status=0
for folder in "${folders[@]}"; do
  echo "== VYR_GC_STRESS=$mode ${folder#"$build/"}"
  (cd "$folder" && VYR_GC_STRESS=$mode ctest -j "$jobs" -LE gc-stress --timeout 3600 --output-on-failure "$@") || status=1
done
exit $status
