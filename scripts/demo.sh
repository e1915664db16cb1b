#!/usr/bin/env bash
# The main job: installs what is missing, builds, installs the plug-in into a
# scratch GIMP profile and lets a real, headless GIMP select the object of
# the bundled sample from a rough selection. Writes build/demo/outline.png
# (rough outline blue, result red) and build/demo/mask.png.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VILO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

. "$root/tests/e2e/lib.sh"
out=$build/demo
mkdir -p "$out"
[ -d "$out/profile/.config/GIMP/2.10" ] || vilo_make_profile "$out/profile"
export HOME=$out/profile XDG_CONFIG_HOME=$out/profile/.config
PLUGIN_DIR=$XDG_CONFIG_HOME/GIMP/2.10/plug-ins
vilo_install_plugin "$build/vilo"
LOG=$out/gimp.log

start=$(date +%s%N)
set +e
vilo_gimp_batch "(begin (load \"$root/scripts/demo.scm\") \
  (vilo-demo \"$root/samples/pebble.jpg\" \"$out/outline.png\" \"$out/mask.png\" 70 55 280 200))"
status=$?
set -e
end=$(date +%s%N)
grep -v -e GEGL-WARNING -e 'GeglBuffers leaked' "$LOG" || true
if [ $status -ne 0 ] || vilo_log_has_host_errors >/dev/null || [ ! -s "$out/outline.png" ]; then
  echo "the demo failed: GIMP exited with $status" >&2
  # The host's own words for what went wrong, and the lines after them.
  grep -iE -A3 'error|crashed|critical' "$LOG" >&2 || tail -n 20 "$LOG" >&2
  echo "(whole log: $LOG)" >&2
  exit 1
fi
echo "GIMP run with Vilo: $(( (end - start) / 1000000 )) ms"
echo "wrote $out/outline.png and $out/mask.png"
