#!/usr/bin/env bash
# Refreshes docs/options-dialog.png and docs/object-dialog.png from the
# dialog tests' own screenshots.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VILO_BUILD_DIR:-$root/build}
"$root/scripts/build.sh"
(cd "$build" && ctest -R 'e2e\.(profile|photos|dialog_shows_every_option|dialog_object_on_a_photograph)' --output-on-failure </dev/null)
for picture in options-dialog.png object-dialog.png; do
  cp "$build/tests/e2e/$picture" "$root/docs/$picture"
  echo "updated docs/$picture"
done
