#!/usr/bin/env bash
# Runs the object procedure on the same scenes and starts (object_cases.txt)
# through the GIMP 2.10 host here and the GIMP 3 host in the Debian 13 root,
# with the defaults, and prints how far their selections differ (compare.py).
# Needs the 2.10 plug-in built (build/vilo, or $1) and the GIMP 3 one built
# by tests/gimp3/run.sh.
#   bench/hosts/object_compare.sh [GIMP2-PLUGIN]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/hosts_lib.sh"
plugin2=${1:-$repo/build/vilo}
hosts_work vilo-object-hosts "$plugin2" "${1:-}"

# The scenes of tests/e2e/scenarios/object.cpp, as PNM both GIMPs load to
# the same bytes.
python3 - "$work" <<'PY'
import sys
folder = sys.argv[1]
def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r
def scene(name, w, h, inside, dark, light):
    data = bytearray()
    for y in range(h):
        for x in range(w):
            data += bytes([dark if inside(x + 0.5, y + 0.5) else light] * 3)
    open("%s/%s" % (folder, name), "wb").write(b"P6\n%d %d\n255\n" % (w, h) + bytes(data))
scene("dark.ppm", 160, 128, disc(80, 64, 34), 40, 220)
scene("light.ppm", 160, 128, disc(80, 64, 34), 220, 40)
scene("u.ppm", 160, 128, lambda x, y: 40 <= x < 120 and 24 <= y < 104
      and not (64 <= x < 96 and 24 <= y < 80), 50, 210)
scene("two.ppm", 170, 128, lambda x, y: disc(45, 64, 24)(x, y) or disc(120, 64, 22)(x, y),
      40, 215)
scene("ring.ppm", 160, 128, lambda x, y: disc(80, 64, 44)(x, y) and not disc(80, 64, 18)(x, y),
      45, 205)
PY
convert "$repo/samples/pebble.jpg" "$work/pebble.ppm"

cases=$(grep -v '^#' "$here/object_cases.txt")
names=$(awk '{print $1}' <<<"$cases")

# Each case as a call per host: the selection made from its ellipses, the
# procedure with its defaults, the selection written as PGM.
batch2="(begin"
calls3=""
while read -r name image rest; do
  ops2="" ops3=""
  set -- $rest
  while [ $# -ge 5 ]; do
    op=$(tr a-z A-Z <<<"$1")
    ops2+=" (gimp-image-select-ellipse img CHANNEL-OP-$op $2 $3 $4 $5)"
    ops3+="image.select_ellipse(Gimp.ChannelOps.$op, $2, $3, $4, $5); "
    shift 5
  done
  batch2+=" (let* ((img (car (gimp-file-load RUN-NONINTERACTIVE \"$work/$image\" \"$image\")))
                   (drw (car (gimp-image-get-active-drawable img))))
              $ops2
              (vilo-plug-in-object RUN-NONINTERACTIVE img drw 0.5 3.0 0.5 0.5 -1 0)
              (let ((mask (car (gimp-selection-save img))))
                (file-pgm-save RUN-NONINTERACTIVE img mask \"$work/$name.gimp2.pgm\" \"x\" 1)))"
  calls3+="image = load('$inner/$image'); $ops3 save(image, '$inner/$name.gimp3.pgm'); "
done <<<"$cases"
batch2+=")"

run_gimp2 "$plugin2" "$batch2"

prelude="import gi; gi.require_version('Gimp', '3.0'); gi.require_version('Gegl', '0.4'); \
from gi.repository import Gegl, Gimp, Gio; \
load = lambda p: Gimp.file_load(Gimp.RunMode.NONINTERACTIVE, Gio.File.new_for_path(p)); \
exec(open('\$VILO_SRC/bench/hosts/gimp3_object.py').read()); "
run_gimp3 "$prelude $calls3"
compare_hosts $names
