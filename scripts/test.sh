#!/usr/bin/env bash
# Every test: unit tests of the core and end-to-end tests in a real,
# headless GIMP. Installs what is missing first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VILO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
ctest -j"$(nproc)" --output-on-failure --timeout 600 </dev/null
