#!/usr/bin/env bash
# The GIMP 3 side of the package test, run where GIMP 3 is the system's
# GIMP (the Debian 13 root): builds the package from a scratch copy of the
# source, checks it with lintian (no errors allowed), installs it with dpkg,
# lets a fresh GIMP 3 profile register it, checks what GIMP recorded and that
# help pages and catalogues sit where they are looked for, then removes it.
# Skips (status 77) when not root or when the package is already installed.
# Usage: check_package_gimp3.sh [SOURCE]
set -u
here=$(cd "$(dirname "$0")" && pwd)
source=${1:-$(cd "$here/../.." && pwd)}
. "$here/package_lib.sh"
build_package

lintian --fail-on none "$work"/*.changes >"$work/lintian.log" 2>&1
cat "$work/lintian.log"
check '! grep -q "^E: " "$work/lintian.log"' "lintian reports no errors"

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; echo "FAIL dpkg -i"; exit 1; }
installed=yes
plugin_dir=$(pkg-config --variable=gimplibdir gimp-3.0)/plug-ins/vilo
data_dir=$(pkg-config --variable=gimpdatadir gimp-3.0)
for file in "$plugin_dir/vilo" "$data_dir/vilo/help/en/gimp-help.xml" \
            "$plugin_dir/locale/de/LC_MESSAGES/gimp20-plugin-vilo.mo" \
            "$plugin_dir/locale/fr/LC_MESSAGES/gimp20-plugin-vilo.mo"; do
  check 'dpkg -L $package | grep -qx "$file" && [ -e "$file" ]' "installed $file"
done

# A fresh profile: GIMP queries every system plug-in while setting it up and
# writes what they registered into pluginrc when it quits.
profile=$work/profile
mkdir -p "$profile"
HOME=$profile XDG_CONFIG_HOME=$profile/.config timeout 180 gimp-console-3.0 -i --quit \
  -b '(gimp-message "registered")' >"$work/gimp.log" 2>&1 || true
rc=$profile/.config/GIMP/3.0/pluginrc
check '[ -s "$rc" ] && grep -qF "plug-ins/vilo/vilo" "$rc"' "GIMP 3 registered the system plug-in"
for procedure in vilo-plug-in vilo-plug-in-advanced vilo-plug-in-object; do
  check 'grep -qF "\"$procedure\"" "$rc"' "$procedure is in pluginrc"
done

# The help GIMP opens for a procedure: the plug-in registers its help domain
# with the folder it found at run time, which must be the installed one, and
# the map there must lead each procedure's help id to a page.
help=$data_dir/vilo/help
check 'grep -qF "(help-def \"https://vilo.example.org/help\" \"file://$help\")" "$rc"' \
  "the help domain is registered with $help"
for procedure in vilo-plug-in vilo-plug-in-advanced vilo-plug-in-object; do
  item="<help-item id=\"$procedure\" ref=\"$procedure.html\"/>"
  check 'grep -qF "$item" "$help/en/gimp-help.xml" && [ -s "$help/en/$procedure.html" ]' \
    "the help of $procedure is found"
done

dpkg -r $package >"$work/dpkg.log" 2>&1 && installed=""
check '[ ! -e "$plugin_dir/vilo" ] && [ ! -e "$data_dir/vilo" ]' "dpkg -r removed the plug-in"
exit $status
