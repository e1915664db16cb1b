#!/usr/bin/env bash
# Every test: unit tests of the core and end-to-end tests in a real,
# headless GIMP, first for the GIMP 2.10 host on this machine, then for the
# GIMP 3 host in a Debian 13 root (made on first use, about two minutes;
# VILO_SKIP_GIMP3=1 leaves it out). Installs what is missing first. Each
# suite ends with ctest's closing line; the exit status fails if either did.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VILO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DVILO_HOST=gimp2
status=0
(cd "$build" && ctest -j"$(nproc)" --output-on-failure --timeout 600 </dev/null) || status=1
if [ -z "${VILO_SKIP_GIMP3:-}" ]; then
  echo "== GIMP 3 host, in the Debian 13 root"
  "$root/tests/gimp3/run.sh" || status=1
fi
exit $status
