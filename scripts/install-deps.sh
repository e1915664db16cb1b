#!/usr/bin/env bash
# Installs what building and testing need, only when something is missing.
set -eu
packages=(gimp libgimp2.0-dev cmake g++ make pkg-config googletest libgtest-dev
          xvfb xauth xdotool x11-utils imagemagick libx11-dev clang libclang-rt-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" \
  </dev/null
