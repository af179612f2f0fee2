#!/usr/bin/env bash
# Runs the window tests again and again beside two processor hogs, as a busy
# machine would run them, and stops at the first failure. A failure here is a
# race to find, in the game or in the test. Usage: tools/stress_window_tests.sh [runs]
# (20 by default); the dev build must be current.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
stress-ng --cpu 2 --quiet &
hog=$!
trap 'kill "$hog" 2>/dev/null; wait "$hog" 2>/dev/null || true' EXIT
start=$SECONDS
for ((run = 1; run <= runs; run++)); do
  began=$SECONDS
  if ! ctest --preset dev -L window -j "$(nproc)" --output-on-failure >"build/dev/stress-run.log" 2>&1; then
    echo "run $run of $runs failed after $((SECONDS - start)) s; see build/dev/stress-run.log"
    exit 1
  fi
  echo "run $run of $runs passed in $((SECONDS - began)) s"
done
echo "$runs runs passed in $((SECONDS - start)) s beside two processor hogs"
