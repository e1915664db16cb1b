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
if window=$(timeout 60 xdotool search --sync --name "$title" | head -n1) && [ -n "$window" ]; then
  sleep "${VILO_DIALOG_WAIT:-1}"
  [ -n "${VILO_DIALOG_SCREENSHOT:-}" ] && import -window "$window" "$VILO_DIALOG_SCREENSHOT"
  xdotool windowfocus --sync "$window" key "$key"
else
  echo "FAIL: no dialog titled $title appeared"
fi
wait "$pid"
