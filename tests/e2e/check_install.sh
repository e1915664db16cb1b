#!/usr/bin/env bash
# The plug-in as `cmake --install` lays it out for a user (binary, help pages
# and catalogues in the plug-in's folder), registered by a real GIMP running
# in a German locale; then checks what GIMP recorded in pluginrc against the
# installed files (see installed_plugin.py).
# Usage: check_install.sh BUILD TEMPLATE SOURCE help|translations
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
build=$1 template=$2 source=$3 check=$4

vilo_use_profile_copy "$template" || exit 1
trap 'rm -rf "$SCRATCH"' EXIT
# A staged install: the user's plug-in folder fixed at configure time lands
# below the stage, and is then moved into the scratch profile.
DESTDIR=$SCRATCH/stage cmake --install "$build" >"$SCRATCH/install.log" || exit 1
staged=$(find "$SCRATCH/stage" -path '*/plug-ins/vilo/vilo' -type f | head -n1)
[ -n "$staged" ] || { echo "the install has no plug-ins/vilo/vilo"; exit 1; }
mkdir -p "$PLUGIN_DIR" && cp -a "$(dirname "$staged")" "$PLUGIN_DIR/"

LOG=$SCRATCH/gimp.log
LANGUAGE=de LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 vilo_gimp_batch
status=0
if vilo_log_has_host_errors; then status=1; fi
rc=$XDG_CONFIG_HOME/GIMP/2.10/pluginrc gimp_dir=$XDG_CONFIG_HOME/GIMP/2.10
case $check in
  help) /usr/bin/python3 "$here/installed_plugin.py" help "$rc" "$gimp_dir" "$source" || status=1 ;;
  translations)
    /usr/bin/python3 "$here/installed_plugin.py" translations "$rc" "$gimp_dir" de \
      "Vilo plugin=Vilo-Plugin" "Select object at image=Objekt im Bild auswählen" || status=1
    /usr/bin/python3 "$here/installed_plugin.py" translations "$rc" "$gimp_dir" fr \
      "Vilo plugin=Greffon Vilo" || status=1
    ;;
esac
exit $status
