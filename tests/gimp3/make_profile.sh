#!/usr/bin/env bash
# Lets GIMP 3 create a scratch profile (one empty batch run), the template
# every scenario copies. GIMP's first-run set-up must make the folders
# itself: a hand-made GIMP/3.0 folder is not taken as a profile.
set -eu
template=$1
rm -rf "$template"
mkdir -p "$template"
HOME=$template XDG_CONFIG_HOME=$template/.config \
  timeout 120 gimp-console-3.0 -i --quit -b '(gimp-message "profile")' >/dev/null 2>&1 || true
test -d "$template/.config/GIMP/3.0" || { echo "GIMP made no profile in $template" >&2; exit 1; }
