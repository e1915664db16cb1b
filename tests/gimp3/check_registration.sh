#!/usr/bin/env bash
# What GIMP 3 recorded of the plug-in's registration in pluginrc (written at
# exit): the three procedures, their menus, icon, image types and the
# one-drawable sensitivity, which the PDB does not report to scripts.
#   check_registration.sh PLUGIN TEMPLATE
set -eu
plugin=$1 template=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$template/." "$work/"
mkdir -p "$work/.config/GIMP/3.0/plug-ins/vilo/locale"
cp "$plugin" "$work/.config/GIMP/3.0/plug-ins/vilo/vilo"
HOME=$work XDG_CONFIG_HOME=$work/.config timeout 120 gimp-console-3.0 -i --quit \
  -b '(gimp-message "registered")' >/dev/null 2>&1 </dev/null || true
rc=$work/.config/GIMP/3.0/pluginrc

failed=0
# expect NAME MENU [ICON LABEL]: the proc-def block of NAME, from its line
# to the next.
expect() {
  local block
  block=$(awk -v name="(proc-def \"$1\"" 'index($0, name) {on = 1; print; next}
                                           on && /proc-def/ {exit} on {print}' "$rc")
  for want in "(menu-path \"$2\")" "(icon icon-name -1 \"${3:-gimp-tool-free-select}\")" \
              '"RGB*, GRAY*, INDEXED*"' "\"${4:-Vilo plugin}\""; do
    if grep -qF -- "$want" <<<"$block"; then echo "PASS: $1 has $want"
    else echo "FAIL: $1 lacks $want"; failed=1; fi
  done
  # The sensitivity mask follows the image types: 1 is exactly one drawable.
  if grep -A1 -F '"RGB*, GRAY*, INDEXED*"' <<<"$block" | tail -n1 | grep -qx ' *1'; then
    echo "PASS: $1 needs exactly one drawable"
  else echo "FAIL: $1 has another sensitivity"; failed=1; fi
}
expect vilo-plug-in "<Image>/Select"
expect vilo-plug-in-advanced "<Image>/Tools/Selection Tools"
expect vilo-plug-in-object "<Image>/Select" gimp-tool-foreground-select "_Vilo Object Select..."
exit $failed
