#!/usr/bin/env bash
# Runs a command that opens a dialog and answers it with one key, as a user
# would: answer_dialog.sh KEY COMMAND... (in an X server of its own, with no
# window manager). Return is OK, Escape is Cancel. The dialog is the window
# titled $VILO_DIALOG_TITLE (the options dialog by default), answered
# $VILO_DIALOG_WAIT seconds after it maps (1 by default: its widgets are
# drawn by then; a preview may want longer to settle). Leaves a screenshot
# in $VILO_DIALOG_SCREENSHOT when that is set.
set -u
key=$1
shift
"$@" &
pid=$!
title=${VILO_DIALOG_TITLE:-Vilo Tool}
# Looks again until the dialog shows: a window that closes while xdotool
# walks the window tree (GIMP's start-up plug-ins open and close their own)
# ends that search with BadWindow, and a single --sync search would give up.
window=
deadline=$((SECONDS + 60))
while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ]; do
  window=$(timeout $((deadline - SECONDS)) xdotool search --sync --name "$title" 2>/dev/null |
    head -n1)
  [ -n "$window" ] || sleep 0.2
done
if [ -n "$window" ]; then
  sleep "${VILO_DIALOG_WAIT:-1}"
  [ -n "${VILO_DIALOG_SCREENSHOT:-}" ] && import -window "$window" "$VILO_DIALOG_SCREENSHOT"
  xdotool windowfocus --sync "$window" key "$key"
else
  echo "FAIL: no dialog titled $title appeared"
  kill "$pid" 2>/dev/null  # nobody will answer it: no need to wait for GIMP's timeout
fi
wait "$pid"
