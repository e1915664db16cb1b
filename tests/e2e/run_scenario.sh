#!/usr/bin/env bash
# Runs one driver scenario in a headless GIMP with a fresh copy of the
# template profile. Usage: run_scenario.sh VILO DRIVER TEMPLATE SCENARIO
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
vilo=$1 driver=$2 template=$3 scenario=$4

vilo_use_profile_copy "$template" || exit 1
trap 'rm -rf "$SCRATCH"' EXIT
case $scenario in
  fault_*)
    # Read by the fault-injected build only: the point where its run fails.
    export VILO_FAULT=${scenario#fault_}
    ;;
  headless_*)
    # A machine without a display, whatever the session running the tests has.
    unset DISPLAY WAYLAND_DISPLAY
    ;;
  progress_*)
    vilo_start_x_server || exit 1
    trap 'kill "$X_SERVER_PID" 2>/dev/null; rm -rf "$SCRATCH"' EXIT
    export GIMP_PROGRAM=gimp-2.10
    ;;
esac
vilo_install_plugin "$vilo"
vilo_install_plugin "$driver"
# VILO_PROGRESS_WATCH names a library the plug-in starts with preloaded
# (progress_watch.c); it writes to the file the scenario reads.
# VILO_LIVE_CHANGE names another (live_change.c); it reads the change the
# scenario writes.
preload=${VILO_PROGRESS_WATCH:-${VILO_LIVE_CHANGE:-}}
if [ -n "$preload" ]; then
  # Outside the plug-in folder, where GIMP would take any file for a plug-in.
  mv "$PLUGIN_DIR/vilo/vilo" "$SCRATCH/vilo-watched"
  printf '#!/bin/sh\nexec env LD_PRELOAD=%s %s "$@"\n' "$preload" "$SCRATCH/vilo-watched" \
    >"$PLUGIN_DIR/vilo/vilo"
  chmod +x "$PLUGIN_DIR/vilo/vilo"
  export VILO_PROGRESS_LOG=$SCRATCH/progress.log VILO_LIVE_CHANGE_FILE=$SCRATCH/live-change
fi
LOG=$SCRATCH/gimp.log

vilo_gimp_batch "(vilo-test-driver RUN-NONINTERACTIVE \"$scenario\")"
code=$?
cat "$LOG"

status=0
[ $code -eq 0 ] || { echo "gimp exited with $code"; status=1; }
grep -qx "PASS $scenario" "$LOG" || { echo "scenario did not pass"; status=1; }
if vilo_log_has_host_errors >/dev/null; then echo "GIMP reported errors"; status=1; fi
if vilo_log_has_wrong_done_count; then status=1; fi
if vilo_log_misses_expected_lines; then status=1; fi
exit $status
