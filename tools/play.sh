#!/usr/bin/env bash
# Installs what is missing, builds the game optimised and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/release/app/one-shot-before-dawn "$@"
