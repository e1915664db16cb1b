#!/usr/bin/env bash
# Installs what building and testing need, only when something is missing.
set -eu
packages=(gimp libgimp2.0-dev cmake g++ make pkg-config googletest libgtest-dev
          xvfb xauth xdotool x11-utils imagemagick libx11-dev gettext locales python3
          debhelper dpkg-dev fakeroot lintian clang libclang-rt-dev python3-skimage)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
# On a freshly booted machine the daily apt jobs may hold apt's locks for
# minutes: wait for them rather than fail. The install waits by itself;
# `apt-get update` does not know that option, so it is tried again while
# its only complaint is the lock (for up to ten minutes).
update_lists() {
  local try output
  for try in $(seq 120); do
    output=$($sudo apt-get update -qq 2>&1 </dev/null) && { [ -z "$output" ] || echo "$output"; return 0; }
    case $output in
      *"Could not get lock"*) [ "$try" -gt 1 ] || echo "waiting for apt's lock" ;;
      *) echo "$output" >&2; return 1 ;;
    esac
    sleep 5
  done
  echo "$output" >&2
  return 1
}
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  update_lists
  # Through env, not before sudo: sudo resets the environment it passes on.
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    "${missing[@]}" </dev/null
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
