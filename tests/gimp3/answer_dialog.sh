#!/usr/bin/env bash
# Runs a command that opens the options dialog and answers the dialog with
# one key, as a user would: answer_dialog.sh KEY COMMAND... (in an X server
# of its own, with no window manager). Return is OK, Escape is Cancel.
# Leaves a screenshot in $VILO_DIALOG_SCREENSHOT when that is set.
set -u
key=$1
shift
"$@" &
pid=$!
if window=$(timeout 60 xdotool search --sync --name "Vilo Tool" | head -n1) && [ -n "$window" ]; then
  sleep 1  # the dialog maps before its widgets are drawn
  [ -n "${VILO_DIALOG_SCREENSHOT:-}" ] && import -window root "$VILO_DIALOG_SCREENSHOT"
  xdotool windowfocus --sync "$window" key "$key"
else
  echo "FAIL: no options dialog appeared"
fi
wait "$pid"
