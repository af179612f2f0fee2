#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every test;
# then the unit and game tests again under the address and undefined-behaviour
# sanitizers and under the thread sanitizer (their test presets leave out the
# window tests), and a short run of each fuzzer over its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh --tests
tools/check_format.sh
for preset in dev asan tsan fuzz; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
done
