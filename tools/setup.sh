#!/usr/bin/env bash
# Installs the Debian 12 packages that building and packaging the game needs
# (with --web, building its web page; with --tests, testing everything), when
# any is missing: as root, or through sudo otherwise. With --tests it also
# installs the browser tests' node modules, as tests/web/package-lock.json
# pins them.
set -euo pipefail

# file and dpkg-dev: cpack reads the game's libraries with them to fill in the
# package's Depends.
packages=(cmake g++ make pkg-config freeglut3-dev libgl-dev libx11-dev libncurses-dev file dpkg-dev)
web_packages=(emscripten)
# emcc runs on node; a node of another origin than Debian's may stand in.
command -v node >/dev/null || web_packages+=(nodejs)
if [[ "${1:-}" == --web ]]; then
  packages+=("${web_packages[@]}")
fi
if [[ "${1:-}" == --tests ]]; then
  # The browser tests drive Debian's Chromium through puppeteer-core from npm.
  packages+=("${web_packages[@]}" chromium)
  command -v npm >/dev/null || packages+=(npm)
  # git lists the sources for the format check; xvfb-run needs xauth; lintian,
  # appstream, desktop-file-utils and binutils (readelf) judge the package;
  # the window tests run under i3 and openbox, the terminal tests in tmux.
  packages+=(git libgtest-dev xvfb xauth libxtst-dev zlib1g-dev i3-wm openbox tmux stress-ng
    clang-14 libclang-rt-14-dev clang-format-14 lintian appstream desktop-file-utils binutils)
  # tools/run_clang_tidy.sh
  packages+=(clang-tidy-14 clang-tools-14)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update
  # sudo drops the environment, so the variable goes through env.
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [[ "${1:-}" == --tests ]]; then
  web_tests=$(dirname "$0")/../tests/web
  if [[ ! -d $web_tests/node_modules || $web_tests/package-lock.json -nt $web_tests/node_modules ]]; then
    npm ci --prefix "$web_tests" --no-audit --no-fund
    touch "$web_tests/node_modules"
  fi
fi
