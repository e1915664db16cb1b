#!/usr/bin/env bash
# Runs the same cases (cases.txt) through the GIMP 2.10 host here and the
# GIMP 3 host in the Debian 13 root, and prints how far their selections
# differ. Needs the 2.10 plug-in built (build/vilo, or $1) and the GIMP 3 one
# built by tests/gimp3/run.sh.
#   bench/hosts/compare.sh [GIMP2-PLUGIN]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
plugin2=${1:-$repo/build/vilo}
root=${VILO_GIMP3_ROOT:-/var/cache/vilo/trixie-root}
work=$(mktemp -d "$root/tmp/vilo-hosts.XXXXXX")  # inside the root: both hosts see it
trap '[ -n "${VILO_KEEP:-}" ] || rm -rf "$work"' EXIT
inner=${work#"$root"}

# The scenes, as PNM both GIMPs load to the same bytes.
python3 - "$work/disc.ppm" <<'PY'
import sys
w, h, cx, cy, r = 120, 100, 60, 50, 28
data = bytearray()
for y in range(h):
    for x in range(w):
        v = 40 if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r else 220
        data += bytes([v, v, v])
open(sys.argv[1], "wb").write(b"P6\n%d %d\n255\n" % (w, h) + bytes(data))
PY
convert "$repo/samples/pebble.jpg" "$work/pebble.ppm"
# A layer with alpha, flattened over the background colour before reading:
# an opaque dark disc on a half-transparent field of graded grey.
python3 - "$work/alpha.pam" <<'PY'
import sys
w, h, cx, cy, r = 120, 100, 60, 50, 28
data = bytearray()
for y in range(h):
    for x in range(w):
        inside = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r
        data += bytes([40, 40, 40, 255] if inside else [90 + x, 90 + x, 90 + x, 40 + y])
header = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n" % (w, h)
open(sys.argv[1], "wb").write(header.encode() + bytes(data))
PY
# No gAMA or cHRM chunk: GIMP 3 would make a colour profile of them and
# 2.10 would not, and the two hosts would read different scenes.
convert "$work/alpha.pam" -define png:exclude-chunks=gAMA,cHRM,sRGB,bKGD,date,tIME "$work/alpha.png"

cases=$(grep -v '^#' "$here/cases.txt")
names=$(awk '{print $1}' <<<"$cases")

# GIMP 2.10, in a scratch profile.
home2=$work/home2
mkdir -p "$home2"
HOME=$home2 XDG_CONFIG_HOME=$home2/.config timeout 120 gimp-console-2.10 -i -d -f \
  -b '(gimp-quit 0)' >/dev/null 2>&1 </dev/null || true
mkdir -p "$home2/.config/GIMP/2.10/plug-ins/vilo"
cp "$plugin2" "$home2/.config/GIMP/2.10/plug-ins/vilo/vilo"
# One batch holding the definitions and every call: 2.10 keeps no
# definition loaded by one batch command for the next.
batch2="(begin $(grep -v '^;' "$here/gimp2.scm")"
while read -r name image outline x y w h blur radius; do
  batch2+=" (vilo-host-case \"$work/$image\" \"$work/$name.gimp2.pgm\" \"$outline\" $x $y $w $h $blur $radius)"
done <<<"$cases"
batch2+=")"
HOME=$home2 XDG_CONFIG_HOME=$home2/.config timeout 600 gimp-console-2.10 -i -d -f \
  -b "$batch2" -b '(gimp-quit 0)' >"$work/gimp2.log" 2>&1 </dev/null || true

# GIMP 3, in the root.
calls=""
while read -r name image outline x y w h blur radius; do
  calls+="vilo_host_case('$inner/$image', '$inner/$name.gimp3.pgm', '$outline', $x, $y, $w, $h, $blur, $radius); "
done <<<"$cases"
"$repo/scripts/gimp3-run.sh" "
  home=$inner/home3; mkdir -p \$home
  HOME=\$home XDG_CONFIG_HOME=\$home/.config timeout 120 gimp-console-3.0 -i --quit -b '' >/dev/null 2>&1 || true
  mkdir -p \$home/.config/GIMP/3.0/plug-ins/vilo/locale
  cp \"\$VILO_BUILD/vilo\" \$home/.config/GIMP/3.0/plug-ins/vilo/vilo
  HOME=\$home XDG_CONFIG_HOME=\$home/.config timeout 600 gimp-console-3.0 -i --quit \
    --batch-interpreter python-fu-eval \
    -b \"exec(open('\$VILO_SRC/bench/hosts/gimp3.py').read()); $calls\" >$inner/gimp3.log 2>&1 || true"

for name in $names; do
  for host in gimp2 gimp3; do
    [ -s "$work/$name.$host.pgm" ] || { echo "$name: no selection from $host"; cat "$work/$host.log"; exit 1; }
  done
done
python3 "$here/compare.py" "$work" $names
