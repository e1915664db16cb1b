#!/usr/bin/env bash
# Installs the built plug-in where GIMP finds it: the current user's plug-in
# folder by default, as `gimptool-2.0 --install-bin` would, or GIMP's
# system-wide folder with --system.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
binary=${VILO_BUILD_DIR:-$root/build}/vilo
[ -x "$binary" ] || { echo "build first: $binary is missing" >&2; exit 1; }
# Anything else (a mistyped --system) would install into the user's folder.
# The user's profile as GIMP finds it (gimp_directory()): GIMP2_DIRECTORY,
# relative to the home folder unless absolute, overrides the XDG folder
# whenever it is set; set but empty, it names the home folder itself.
case ${GIMP2_DIRECTORY+set}:${GIMP2_DIRECTORY:-} in
  :) profile=${XDG_CONFIG_HOME:-$HOME/.config}/GIMP/2.10 ;;
  set:) profile=$HOME ;;
  set:/*) profile=$GIMP2_DIRECTORY ;;
  *) profile=$HOME/$GIMP2_DIRECTORY ;;
esac
case $#:${1:-} in
  0:) dir=$profile/plug-ins/vilo ;;
  1:--system) dir=$(pkg-config --variable=gimplibdir gimp-2.0)/plug-ins/vilo ;;
  *) echo "usage: install-plugin.sh [--system]" >&2; exit 2 ;;
esac
mkdir -p "$dir"
install -m 0755 "$binary" "$dir/vilo"
echo "installed $dir/vilo"
