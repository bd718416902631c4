#!/usr/bin/env bash
# Prints the wall and processor time of `.ci/run` on a fresh clone of the
# committed tree: once cold (an empty compiler cache of its own, as CI has on
# a new machine, and an empty build folder) and once warm
# (a second fresh clone over the ccache the first run did not touch, filled
# by a priming build). With a number of cores, the runs are held to that many
# (CI may get two). Usage: tools/ci-times.sh [cold|warm|both] [cores]
set -euo pipefail
cd "$(dirname "$0")/.."
which=${1:-both}
pin=()
if [ -n "${2:-}" ]; then
  pin=(taskset -c "0-$(($2 - 1))")
fi
work=$(mktemp -d /tmp/vyr-ci-times.XXXXXX)
trap 'rm -rf "$work"' EXIT

timed_run() { # label, clone folder, extra environment...
  local label=$1 dir=$2
  shift 2
  git clone -q . "$dir"
  local log="$work/$label.log"
  if ! env "$@" "${pin[@]}" /usr/bin/time -f "%e %U %S" -o "$work/$label.time" bash "$dir/.ci/run" >"$log" 2>&1; then
    tail -20 "$log"
    echo "$label: .ci/run failed"
    exit 1
  fi
  read -r wall user sys <"$work/$label.time"
  printf '%-5s wall %7.1f s   processor %7.1f s (user %.1f, system %.1f)   %s\n' \
    "$label" "$wall" "$(echo "$user + $sys" | bc)" "$user" "$sys" "$(grep -E 'tests passed' "$log")"
}

if [ "$which" != warm ]; then
  timed_run cold "$work/cold" CCACHE_DIR="$work/cold-cache"
fi
if [ "$which" != cold ]; then
  # The priming run fills the cache from another folder, as a session does
  # before CI clones the submission elsewhere.
  timed_run prime "$work/prime" >/dev/null
  timed_run warm "$work/warm"
fi
