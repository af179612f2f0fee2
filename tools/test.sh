#!/usr/bin/env bash
# Installs what is missing, builds the game, its web page and its tests, and
# runs every test (the browser tests among them); then the unit and game
# tests again under the address and undefined-behaviour sanitizers and under
# the thread sanitizer (their presets neither build nor run the window and
# browser tests), and a short run of each fuzzer from its seeds.
# A failing block does not stop the later ones. The last line counts every
# ctest test and every other check: "N passed, N failed"; the blocks that
# failed are named above it, and the exit status is 1 when any did.
set -uo pipefail
cd "$(dirname "$0")/.."

passed=0
failed=0
failures=()

fail() {
  failed=$((failed + $2))
  failures+=("$1")
  echo "FAILED: $1" >&2
}

# A command that passes or fails as one check.
check() {
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    fail "$name" 1
  fi
}

# Every test of the preset counts as one check, taken from ctest's summary.
run_ctest() {
  local preset=$1 log summary total broken
  log=$(mktemp)
  ctest --preset "$preset" -j "$(nproc)" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  summary=$(grep -E '[0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  rm -f "$log"
  if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    broken=${BASH_REMATCH[1]}
    total=${BASH_REMATCH[2]}
    passed=$((passed + total - broken))
    if ((broken > 0)); then
      fail "$preset tests ($broken of $total)" "$broken"
    elif ((status != 0)); then
      fail "$preset tests (ctest exit status $status)" 1
    fi
  else
    fail "$preset tests (no summary from ctest, exit status $status)" 1
  fi
}

check setup tools/setup.sh --tests
check format tools/check_format.sh
# The game and its tests built by clang, whose thread-safety analysis checks
# that every access to what a lock guards holds that lock.
check "clang build" eval 'cmake --preset clang >/dev/null && cmake --build --preset clang -j "$(nproc)"'
# The game's web page and the browser tests' probe page, which the dev
# preset's browser tests serve.
check "web build" eval 'cmake --preset web >/dev/null && cmake --build --preset web -j "$(nproc)"'
for preset in dev asan tsan fuzz; do
  if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$(nproc)"; then
    passed=$((passed + 1))
    run_ctest "$preset"
  else
    fail "$preset build" 1
  fi
done

((failed == 0)) || printf 'failed: %s\n' "${failures[@]}"
echo "$passed passed, $failed failed"
((failed == 0))
