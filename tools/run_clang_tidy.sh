#!/usr/bin/env bash
# Runs clang-tidy 14 with the committed .clang-tidy over every source of the
# game and its tests that the dev build compiles (its compile_commands.json),
# and fails on any finding. It takes minutes, so the test command leaves it
# out; run it before a commit that touches console code. Extra arguments go
# to run-clang-tidy, e.g. a pattern that picks files: tools/run_clang_tidy.sh console/
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
run-clang-tidy-14 -p build/dev -quiet -j "$(nproc)" "$@"
