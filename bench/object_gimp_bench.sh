#!/usr/bin/env bash
# Times vilo-plug-in and vilo-plug-in-object in one headless GIMP session on
# the same photograph and loose elliptic selection, at 1 MP and 12 MP, and
# prints both times, the ratio object / snake, and each run's peak resident
# memory per drawable pixel. A benchmark, not a test: the machine's load
# shows in the figures. With VILO_STEP_TIMES=1 in the environment the
# object run's host steps are timed too.
# Usage: object_gimp_bench.sh [PHOTO]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VILO_BUILD_DIR:-$root/build}
photo=${1:-/usr/lib/python3/dist-packages/skimage/data/coffee.png}
[ -r "$photo" ] || { echo "object_gimp_bench.sh: cannot read $photo" >&2; exit 1; }
"$root/scripts/build.sh" >/dev/null
. "$root/tests/e2e/lib.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vilo-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
vilo_make_profile "$scratch"
export HOME=$scratch XDG_CONFIG_HOME=$scratch/.config VILO_REPORT_PEAK=1
PLUGIN_DIR=$XDG_CONFIG_HOME/GIMP/2.10/plug-ins
vilo_install_plugin "$build/vilo"
vilo_install_plugin "$build/bench/vilo-object-gimp-bench"
LOG=$scratch/gimp.log
GIMP_TIMEOUT=600 vilo_gimp_batch "(vilo-object-gimp-bench RUN-NONINTERACTIVE \"$photo\")" || true
# A failed run, or a missing size, fails the bench (see the verdict).
awk -f "$root/bench/object_gimp_bench_verdict.awk" "$LOG"
