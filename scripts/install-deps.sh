#!/usr/bin/env bash
# Installs what building and testing need, only when something is missing.
set -eu
packages=(gimp libgimp2.0-dev cmake g++ make pkg-config googletest libgtest-dev
          xvfb xauth xdotool x11-utils imagemagick libx11-dev gettext locales python3
          debhelper dpkg-dev fakeroot lintian clang libclang-rt-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" \
    </dev/null
fi

# The translation tests run GIMP in German and French.
for locale in de_DE fr_FR; do
  if ! locale -a | grep -qix "$locale.utf-\?8"; then
    $sudo sed -i "s/^# *\($locale.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -qx "$locale.UTF-8 UTF-8" /etc/locale.gen || echo "$locale.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    generate=1
  fi
done
[ -z "${generate:-}" ] || $sudo locale-gen >/dev/null
