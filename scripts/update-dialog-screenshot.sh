#!/usr/bin/env bash
# Refreshes docs/options-dialog.png from the dialog test's own screenshot.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VILO_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
(cd "$build" && ctest -R 'e2e\.(profile|dialog_shows_every_option)' --output-on-failure </dev/null)
cp "$build/tests/e2e/options-dialog.png" "$root/docs/options-dialog.png"
echo "updated docs/options-dialog.png"
