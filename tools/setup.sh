#!/usr/bin/env bash
# Installs the Debian 12 packages that building (and, with --tests, testing)
# the game needs, when any is missing.
set -euo pipefail

packages=(cmake g++ make pkg-config freeglut3-dev libgl-dev libx11-dev libncurses-dev)
if [[ "${1:-}" == --tests ]]; then
  packages+=(libgtest-dev xvfb libxtst-dev zlib1g-dev i3-wm openbox clang-14 libclang-rt-14-dev clang-format-14 stress-ng tmux)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
