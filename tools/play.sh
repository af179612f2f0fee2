#!/usr/bin/env bash
# Installs what is missing, builds the game optimised and starts it.
# With --web [--port N]: builds the game's web page instead and serves it at
# http://127.0.0.1:8000/ (or port N) until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == --web ]]; then
  shift
  port=8000
  while (($#)); do
    case $1 in
      --port)
        port=${2:?--port needs a number}
        shift 2
        ;;
      *)
        echo "usage: tools/play.sh --web [--port N]" >&2
        exit 2
        ;;
    esac
  done
  tools/setup.sh --web
  cmake --preset web >/dev/null
  cmake --build --preset web -j "$(nproc)" --target game_page
  exec python3 tools/serve_web.py --port "$port" build/web/page
fi
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/release/app/one-shot-before-dawn "$@"
