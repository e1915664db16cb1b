#!/usr/bin/env bash
# Both user installs (scripts/install-plugin.sh and `cmake --install` of a
# build configured without VILO_INSTALL_SYSTEM) put the plug-in into the
# plug-in folder of the profile GIMP 2.10 uses, the one
# `gimptool-2.0 --install-bin` picks: GIMP2_DIRECTORY when it is set
# (relative to the home folder unless absolute), else XDG_CONFIG_HOME's
# GIMP/2.10, else ~/.config's. A plug-in put anywhere else is never seen.
# HOME points into a scratch folder, so no real profile is touched; nothing
# is built (install-plugin.sh installs a stand-in executable, and the cmake
# install's destination is read from the install script CMake writes).
# Usage: user_install_follows_gimps_profile.sh SOURCE
set -u
source=$1
command -v gimptool-2.0 >/dev/null || { echo "skipped: no gimptool-2.0"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vilo-user-install.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" && printf '#!/bin/sh\n' >"$work/bin/vilo" && chmod +x "$work/bin/vilo"

status=0
# name|XDG_CONFIG_HOME|GIMP2_DIRECTORY ("-" leaves the variable unset; an
# empty GIMP2_DIRECTORY is set, and GIMP then takes the home folder itself)
while IFS='|' read -r name xdg gimp_dir; do
  home=$work/$name
  mkdir -p "$home"
  environment=(env -u XDG_CONFIG_HOME -u GIMP2_DIRECTORY HOME="$home")
  [ "$xdg" = - ] || environment+=(XDG_CONFIG_HOME="$home/$xdg")
  [ "$gimp_dir" = - ] || environment+=(GIMP2_DIRECTORY="${gimp_dir//@/$home}")
  # cp 'BINARY' 'FOLDER/'
  expected=$("${environment[@]}" gimptool-2.0 --dry-run --install-bin "$work/bin/vilo" |
             sed -n "s/^cp '[^']*' '\(.*\)\/'$/\1/p")
  [ -n "$expected" ] || { echo "FAIL $name: gimptool-2.0 named no folder"; status=1; continue; }

  "${environment[@]}" VILO_BUILD_DIR="$work/bin" "$source/scripts/install-plugin.sh" >/dev/null
  if [ -x "$expected/vilo" ]; then echo "ok   $name: install-plugin.sh installs into $expected"
  else echo "FAIL $name: install-plugin.sh did not install into $expected"; status=1; fi

  build=$work/build-$name
  "${environment[@]}" cmake -S "$source" -B "$build" -DVILO_HOST=gimp2 -DVILO_BUILD_TESTS=OFF \
    -DVILO_BUILD_BENCH=OFF >"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; status=1; continue; }
  # file(INSTALL DESTINATION "FOLDER" TYPE EXECUTABLE FILES ".../vilo")
  installed=$(sed -n 's/^ *file(INSTALL DESTINATION "\([^"]*\)" TYPE EXECUTABLE FILES ".*\/vilo")$/\1/p' \
              "$build/gimp2/cmake_install.cmake")
  if [ "$installed" = "$expected" ]; then echo "ok   $name: cmake --install installs into $expected"
  else echo "FAIL $name: cmake --install installs into '$installed', not $expected"; status=1; fi
done <<'EOF'
plain|-|-
xdg|my config|-
profile|-|@/my profile
profile_beside_xdg|my config|@/elsewhere
relative_profile|-|gimp-profile
empty_profile|-|
empty_profile_beside_xdg|my config|
EOF
exit $status
