#!/usr/bin/env bash
# bench/accuracy/run.sh brings a plug-in that is already built up to date
# with the sources before it measures it: one built before the last change
# would otherwise stand in for them in the table. The build is watched
# through a stand-in cmake; the cases are empty stand-ins the generator
# takes as current, and the scorer is asked for a case that does not exist,
# so it stops right after and no GIMP runs.
# Usage: accuracy_run_rebuilds_the_plugin.sh SOURCE
set -u
source=$(cd "$1" && pwd)
# The case generator run.sh calls first needs them (the GIMP 3 root has none).
/usr/bin/python3 -c 'import numpy, scipy, skimage, cv2' 2>/dev/null ||
  { echo "skipped: the case generator needs numpy, SciPy, scikit-image and OpenCV"; exit 77; }
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/build" "$scratch/data/cases"
# Every package counts as installed: nothing is fetched.
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$scratch/bin/dpkg-query"
printf '#!/bin/sh\necho "$@" >>"%s/cmake.log"\n' "$scratch" >"$scratch/bin/cmake"
printf '#!/bin/sh\nexit 0\n' >"$scratch/build/vilo"
chmod +x "$scratch/bin/dpkg-query" "$scratch/bin/cmake" "$scratch/build/vilo"
# The cases' stamp says they are current and every case holds its files,
# so the generator does nothing.
here=$source/bench/accuracy
cat "$here/make_cases.py" "$here/sources.py" "$here/netpbm.py" | sha256sum | cut -c1-16 \
  >"$scratch/data/cases/GENERATOR"
for case in $(sed -n 's/^    "\([a-z_]*\)": case_.*/\1/p' "$here/make_cases.py"); do
  mkdir -p "$scratch/data/cases/$case"
  for file in image.ppm truth.pgm start_grown.pgm start_ellipse.pgm start_box.pgm about.txt; do
    : >"$scratch/data/cases/$case/$file"
  done
done
PATH=$scratch/bin:$PATH VILO_BUILD_DIR=$scratch/build VILO_BENCH_DATA=$scratch/data \
  timeout 120 "$here/run.sh" --only absent >"$scratch/out" 2>&1 </dev/null
if grep -q -- "--build $scratch/build --target vilo" "$scratch/cmake.log" 2>/dev/null; then
  echo "ok   the built plug-in is brought up to date: cmake $(cat "$scratch/cmake.log")"
else
  echo "FAIL the built plug-in is measured as it is, never rebuilt"
  sed 's/^/       /' "$scratch/out" | head -n 20
  exit 1
fi
