#!/usr/bin/env bash
# Runs the same cases (cases.txt) through the GIMP 2.10 host here and the
# GIMP 3 host in the Debian 13 root, and prints how far their selections
# differ. Needs the 2.10 plug-in built (build/vilo, or $1) and the GIMP 3 one
# built by tests/gimp3/run.sh.
#   bench/hosts/compare.sh [GIMP2-PLUGIN]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/hosts_lib.sh"
plugin2=${1:-$repo/build/vilo}
hosts_work vilo-hosts "$plugin2" "${1:-}"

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

# GIMP 2.10: one batch holding the definitions and every call: 2.10 keeps
# no definition loaded by one batch command for the next.
batch2="(begin $(grep -v '^;' "$here/gimp2.scm")"
while read -r name image outline x y w h blur radius; do
  batch2+=" (vilo-host-case \"$work/$image\" \"$work/$name.gimp2.pgm\" \"$outline\" $x $y $w $h $blur $radius)"
done <<<"$cases"
batch2+=")"
run_gimp2 "$plugin2" "$batch2"

# GIMP 3, in the root.
calls=""
while read -r name image outline x y w h blur radius; do
  calls+="vilo_host_case('$inner/$image', '$inner/$name.gimp3.pgm', '$outline', $x, $y, $w, $h, $blur, $radius); "
done <<<"$cases"
run_gimp3 "exec(open('\$VILO_SRC/bench/hosts/gimp3.py').read()); $calls"
compare_hosts $names
