#!/usr/bin/env bash
# The accuracy benchmark in one command: installs the Debian packages the
# cases are made from (only those missing), generates the cases when they are
# missing or were made by an older generator, builds the plug-in when it is
# not built or older than its sources, and prints the table of IoU per case,
# start and tool.
#
# Environment: VILO_BENCH_DATA (default build/bench-data) is where cases and
# results go; VILO_BUILD_DIR (default build/) holds the plug-in. Both
# procedures, vilo-plug-in-object and vilo-plug-in, run with their defaults
# in headless GIMP sessions, beside OpenCV's GrabCut and the start itself.
# Arguments go to score.py, e.g. --markdown bench/accuracy/RESULTS.md or
# --only horse_grass,u_flat.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
data=${VILO_BENCH_DATA:-$root/build/bench-data}
build=${VILO_BUILD_DIR:-$root/build}
python=/usr/bin/python3

packages=(python3-skimage python3-opencv python3-numpy python3-scipy opencv-doc gimp)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" </dev/null >&2
fi

"$python" "$here/make_cases.py" --root "$data" --if-changed >&2

if [ ! -x "$build/vilo" ]; then
  "$root/scripts/install-deps.sh" >&2
  VILO_BUILD_DIR=$build "$root/scripts/build.sh" >&2
else
  # Brought up to date with the sources (nothing to do when it is): a
  # plug-in built before the last change would be measured in their place.
  cmake --build "$build" --target vilo -j"$(nproc)" >&2
fi

# The object procedure with its defaults, through the same GIMP session as
# the snake's column.
object_call="(vilo-plug-in-object RUN-NONINTERACTIVE IMG DRW 0.5 3 0.5 0.5 -1 0)"
exec "$python" "$here/score.py" --root "$data" --vilo-plugin "$build/vilo" \
  --gimp-call "object procedure=$object_call" "$@"
