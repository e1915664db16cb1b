#!/usr/bin/env bash
# A system install of the 2.10 plug-in (VILO_INSTALL_SYSTEM=ON) puts each
# file where the installed plug-in looks for it: itself in GIMP's plug-in
# folder, the help below GIMP's data folder (gimp_data_directory()) and the
# catalogues in GIMP's locale folder (gimp_locale_directory()), the folders
# GIMP's pkg-config file names. GIMP's folders do not move with
# CMAKE_INSTALL_PREFIX, so every prefix must give the same layout; a
# `cmake --install` at the default /usr/local is what a user runs by hand.
# Only configures (no build): the destinations are read from the install
# scripts CMake writes.
# Usage: check_system_install_layout.sh SOURCE
set -u
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vilo-layout.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

plugin_dir=$(pkg-config --variable=gimplibdir gimp-2.0)/plug-ins/vilo
help_dir=$(pkg-config --variable=gimpdatadir gimp-2.0)/vilo/help
locale_dir=$(pkg-config --variable=gimplocaledir gimp-2.0)
[ -n "$plugin_dir" ] && [ -n "$locale_dir" ] || { echo "pkg-config knows no gimp-2.0"; exit 1; }

status=0
check() {  # condition text
  if eval "$1"; then echo "ok   $2"; else echo "FAIL $2"; status=1; fi
}

# prefix ("" for CMake's default)
for prefix in "" /usr /opt/vilo; do
  build=$work/build${prefix//\//-}
  option=()
  [ -z "$prefix" ] || option=(-DCMAKE_INSTALL_PREFIX="$prefix")
  if ! cmake -S "$source" -B "$build" -DVILO_HOST=gimp2 -DVILO_INSTALL_SYSTEM=ON \
       -DVILO_BUILD_TESTS=OFF -DVILO_BUILD_BENCH=OFF "${option[@]}" >"$work/cmake.log" 2>&1; then
    cat "$work/cmake.log"; echo "FAIL configure with prefix '${prefix:-default}'"; status=1; continue
  fi
  # file(INSTALL DESTINATION "FOLDER" TYPE KIND FILES "SOURCE"...)
  destinations=$(find "$build" -name cmake_install.cmake -exec \
    sed -n 's/^ *file(INSTALL DESTINATION "\([^"]*\)".* FILES "\([^"]*\)".*/\1|\2/p' {} +)
  at=" (prefix ${prefix:-default})"
  check 'grep -qx "$plugin_dir|.*/vilo" <<<"$destinations"' "the plug-in goes to $plugin_dir$at"
  check 'grep -qx "$help_dir|.*/help/" <<<"$destinations"' "the help goes to $help_dir$at"
  for language in $(grep -E '^[a-zA-Z_@]+$' "$source/po/LINGUAS"); do
    folder=$locale_dir/$language/LC_MESSAGES
    check 'grep -qx "$folder|.*/gimp20-plugin-vilo.mo" <<<"$destinations"' \
      "the $language catalogue goes to $folder$at"
  done
  check '! grep -q "\.mo$" <<<"$(grep -v "^$locale_dir/" <<<"$destinations")"' \
    "no catalogue goes anywhere else$at"
done
exit $status
