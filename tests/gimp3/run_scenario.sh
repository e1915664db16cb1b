#!/usr/bin/env bash
# Runs one scenario in a fresh copy of the profile with the plug-in
# installed: run_scenario.sh PLUGIN TEMPLATE SCENARIO-FILE NAME. Python
# scenarios (.py) run in the Python batch interpreter, Script-Fu ones (.scm)
# in Script-Fu. Fails on any FAIL line, a missing closing line, a crash or a
# GLib critical from the plug-in.
set -eu
plugin=$1 template=$2 file=$3 name=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$template/." "$work/"
folder=$work/.config/GIMP/3.0/plug-ins/vilo
# GIMP warns about a plug-in whose catalogue folder is missing.
mkdir -p "$folder/locale"
cp "$plugin" "$folder/vilo"
# VILO_PROGRESS_WATCH names a library the plug-in starts with preloaded
# (progress_watch.c); it writes to the file the scenario reads. VILO_PRELOAD
# names any other such library (dialog_alloc_fault.cpp, live_change.c).
preload=${VILO_PROGRESS_WATCH:-${VILO_PRELOAD:-}}
if [ -n "$preload" ]; then
  # Outside the plug-in folder, where GIMP would take any vilo.* for the plug-in.
  mv "$folder/vilo" "$work/vilo-watched"
  printf '#!/bin/sh\nexec env LD_PRELOAD=%s %s "$@"\n' "$preload" "$work/vilo-watched" \
    >"$folder/vilo"
  chmod +x "$folder/vilo"
  export VILO_PROGRESS_LOG=$work/progress.log VILO_LIVE_CHANGE_FILE=$work/live-change
fi
# VILO_CATALOGUES names a folder of LANG/LC_MESSAGES/*.mo: they go beside
# the plug-in, as an install lays them out.
[ -z "${VILO_CATALOGUES:-}" ] || cp -r "$VILO_CATALOGUES/." "$folder/locale/"

case "$file" in
  *.py) interpreter=python-fu-eval
        batch="exec(open('$file').read()); run_scenario('$name')" ;;
  *.scm) interpreter=plug-in-script-fu-eval
         batch="(begin (load \"$file\") (run-scenario \"$name\"))" ;;
esac
# Scenarios named dialog_ok_* and dialog_escape_* show a dialog in a private
# X server and answer it with that key; dialog_*_object_* ones the object
# dialog, once its preview has had time to settle.
answer=()
case "$name" in
  # A machine without a display (the root's runs have none already).
  headless_*) unset DISPLAY WAYLAND_DISPLAY ;;
  dialog_*_object_*) export VILO_DIALOG_TITLE="Vilo Object Select" VILO_DIALOG_WAIT=4 ;;
esac
case "$name" in
  dialog_ok_*) answer=(xvfb-run -a -s "-screen 0 1024x900x24" "$(dirname "$0")/answer_dialog.sh" Return) ;;
  dialog_escape_*) answer=(xvfb-run -a -s "-screen 0 1024x900x24" "$(dirname "$0")/answer_dialog.sh" Escape) ;;
  # A dialog the fault ends before anyone could answer it: a display, no answer.
  fault_*) answer=(xvfb-run -a -s "-screen 0 1024x900x24") ;;
esac
status=0
HOME=$work XDG_CONFIG_HOME=$work/.config timeout 240 "${answer[@]}" \
  gimp-console-3.0 -i --quit --batch-interpreter "$interpreter" -b "$batch" \
  >"$work/out" 2>"$work/err" </dev/null || status=$?
cat "$work/out"
grep -v -e "cannot open display" -e "theme.css" -e "gimp_wire_read(): unexpected EOF" -e "Welcome to GIMP" \
  -e '^$' "$work/err" >&2 || true

if [ "$status" -ne 0 ]; then echo "FAIL: GIMP exited with status $status"; exit 1; fi
# GIMP says so in the scenario's language: the German and French runs too.
if grep -q -i -e "crashed" -e "segmentation" -e "wire protocol" -e "abgestürzt" \
  -e "arrêté brutalement" "$work/err"; then
  echo "FAIL: the plug-in crashed"; exit 1
fi
# A GLib critical from the plug-in is a broken contract with the host's
# libraries (an object freed twice, a bad argument): often harmless at the
# time, a crash once the memory is reused. A dialog run from the console
# has no GIMP window to stay above: libgimpui's complaint about that is the
# console's, not the plug-in's.
if grep -E '^\(vilo:[0-9]+\): [A-Za-z-]+-CRITICAL \*\*' "$work/err" |
  grep -q -v "gimp_window_transient_on_mapped"; then
  echo "FAIL: the plug-in logged a critical"; exit 1
fi
# libgimp checks that the plug-in let go of the run's config (a dialog left
# undestroyed holds it) and reports it as an error of the plug-in.
if grep -q "was refed by plug-in" "$work/err"; then
  echo "FAIL: the plug-in kept the run's config"; exit 1
fi
# The live scenarios make no call GIMP refuses on purpose: one the plug-in
# made on an item the user took away meanwhile is the plug-in's fault.
case "$name" in
  live_*)
    if grep -q "Calling error for procedure 'gimp-" "$work/out" "$work/err"; then
      echo "FAIL: the plug-in made a call GIMP refused"; exit 1
    fi ;;
esac
grep -q "^SCENARIO END $name: 0 failed" "$work/out" || exit 1
