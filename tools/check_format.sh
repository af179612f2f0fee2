#!/usr/bin/env bash
# Fails when a C++ source is not in the house format (.clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror
echo "format: every source is in the house format"
