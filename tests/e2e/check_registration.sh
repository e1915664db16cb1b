#!/usr/bin/env bash
# What GIMP recorded of the plug-in's registration: menu paths, icon, image
# types and text domain, as written to pluginrc at exit.
# Usage: check_registration.sh VILO TEMPLATE
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
vilo=$1 template=$2

vilo_use_profile_copy "$template" || exit 1
trap 'rm -rf "$SCRATCH"' EXIT
vilo_install_plugin "$vilo"
LOG=$SCRATCH/gimp.log
vilo_gimp_batch
rc=$XDG_CONFIG_HOME/GIMP/2.10/pluginrc

status=0
expect() {  # procedure, text that must stand in its entry
  local entry
  entry=$(awk -v p="(proc-def \"$1\"" 'index($0, p) {on=1} on && /^ *\(proc-def/ && !index($0, p) {on=0} on' "$rc")
  if grep -qF -- "$2" <<<"$entry"; then echo "ok   $1: $2"; else echo "FAIL $1: $2"; status=1; fi
}
for procedure in vilo-plug-in vilo-plug-in-advanced; do
  expect $procedure '(icon icon-name -1 "gimp-tool-free-select")'
  expect $procedure '"RGB*, GRAY*, INDEXED*"'
  expect $procedure '"Vilo plugin"'
  expect $procedure '16 0'
done
expect vilo-plug-in '(menu-path "<Image>/Select")'
expect vilo-plug-in-advanced '(menu-path "<Image>/Tools/Selection Tools")'
for text in '(locale-def "gimp20-plugin-vilo"' '(help-def "https://vilo.example.org/help"'; do
  if grep -qF -- "$text" "$rc"; then echo "ok   $text"; else echo "FAIL $text"; status=1; fi
done
if vilo_log_has_host_errors; then status=1; fi
exit $status
