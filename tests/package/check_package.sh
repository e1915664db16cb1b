#!/usr/bin/env bash
# Builds the Debian package from the working tree (in a scratch copy, so the
# tree stays clean), checks it with lintian (no errors allowed), installs it
# with dpkg, lets a fresh GIMP profile register it and checks what GIMP
# recorded (procedures, help pages, translations), then removes the package.
# Runs as root on the machine's own GIMP; skips (status 77) when not root or
# when the package is already installed, so that it never removes a user's
# install.
# Usage: check_package.sh [SOURCE]
set -u
here=$(cd "$(dirname "$0")" && pwd)
source=${1:-$(cd "$here/../.." && pwd)}
. "$source/tests/e2e/lib.sh"
. "$here/package_lib.sh"
build_package

lintian --fail-on none --display-info --pedantic "$work"/*.changes >"$work/lintian.log" 2>&1
cat "$work/lintian.log"
check '! grep -q "^E: " "$work/lintian.log"' "lintian reports no errors"

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; echo "FAIL dpkg -i"; exit 1; }
installed=yes
plugin_dir=$(pkg-config --variable=gimplibdir gimp-2.0)/plug-ins/vilo
for file in "$plugin_dir/vilo" /usr/share/gimp/2.0/vilo/help/en/gimp-help.xml \
            /usr/share/locale/de/LC_MESSAGES/gimp20-plugin-vilo.mo \
            /usr/share/locale/fr/LC_MESSAGES/gimp20-plugin-vilo.mo; do
  check 'dpkg -L $package | grep -qx "$file" && [ -e "$file" ]' "installed $file"
done

# A fresh profile: GIMP queries every system plug-in while setting it up.
profile=$work/profile
vilo_make_profile "$profile" || { echo "FAIL a fresh GIMP profile"; exit 1; }
gimp_dir=$profile/.config/GIMP/2.10 rc=$profile/.config/GIMP/2.10/pluginrc
check 'grep -qF "(plug-in-def \"\${gimp_plug_in_dir}/plug-ins/vilo/vilo\"" "$rc"' \
  "GIMP registered the system plug-in"
for procedure in vilo-plug-in vilo-plug-in-advanced; do
  check 'grep -qF "(proc-def \"$procedure\"" "$rc"' "$procedure is in pluginrc"
done
/usr/bin/python3 "$source/tests/e2e/installed_plugin.py" help "$rc" "$gimp_dir" "$source" || status=1
/usr/bin/python3 "$source/tests/e2e/installed_plugin.py" translations "$rc" "$gimp_dir" de \
  "Vilo plugin=Vilo-Plugin" || status=1

dpkg -r $package >"$work/dpkg.log" 2>&1 && installed=""
check '[ ! -e "$plugin_dir/vilo" ] && [ ! -e /usr/share/gimp/2.0/vilo ]' "dpkg -r removed the plug-in"
exit $status
