#!/usr/bin/env bash
# Plays the user of one "Vilo Tool" dialog: waits for it to appear, focuses
# it and performs the actions in order. Keys and clicks go through the X
# server's input extension to the focused window, as a keyboard's and a
# mouse's would. Needs VILO_PROBE_DIR (the probe module's snapshots) and
# VILO_SEND_DELETE (the delete-event tool).
# Actions: key:KEYS (xdotool key names), type:TEXT, probe (a snapshot),
# click:PATTERN (the middle of the widget whose snapshot line matches the
# extended regular expression, located through a new snapshot),
# screenshot:PATH, close (a window manager's delete request).
# At the end it waits for the dialog to be gone, so that the next user
# cannot mistake it for its own.
set -u
wait_limit=${VILO_DIALOG_WAIT:-60}

window=""
# A user who cannot go on closes the dialog, so the call returns and the
# scenario reports instead of waiting for its timeout.
fail() {
  echo "answer_dialog: $*" >&2
  [ -z "$window" ] || "$VILO_SEND_DELETE" "$window"
  exit 1
}

# The title is translated: VILO_DIALOG_TITLE names it for another language.
title=${VILO_DIALOG_TITLE:-Vilo Tool}
window=$(timeout "$wait_limit" xdotool search --sync --onlyvisible --name "^$title\$" | head -n1)
[ -n "$window" ] || fail "no dialog appeared within ${wait_limit}s"
# Keep the pointer off the dialog (it opens at the origin): no tooltips.
xdotool mousemove 1270 1010
xdotool windowfocus --sync "$window"

probes=0
snapshot=""
probe() {
  probes=$((probes + 1))
  snapshot=$VILO_PROBE_DIR/snapshot-$probes.txt
  xdotool key F12
  for _ in $(seq 200); do [ -e "$snapshot" ] && return 0; sleep 0.05; done
  fail "no snapshot $probes from the probe"
}

click() {
  local pattern=$1 at x y w h
  probe
  at=$(grep -E -- "$pattern" "$snapshot" | head -n1 | sed -n 's/.* @\([0-9]*\),\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3,\4/p')
  [ -n "$at" ] || fail "no widget matches $pattern"
  IFS=, read -r x y w h <<<"$at"
  xdotool mousemove --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
  xdotool mousemove 1270 1010
}

for action in "$@"; do
  case $action in
    key:*) xdotool key "${action#key:}" ;;
    type:*) xdotool type -- "${action#type:}" ;;
    probe) probe ;;
    click:*) click "${action#click:}" ;;
    screenshot:*) probe && /usr/bin/import -window "$window" "${action#screenshot:}" ;;
    close) "$VILO_SEND_DELETE" "$window" ;;
    *) fail "unknown action $action" ;;
  esac || fail "$action failed"
done

for _ in $(seq 600); do
  xwininfo -id "$window" >/dev/null 2>&1 || exit 0
  sleep 0.05
done
echo "answer_dialog: the dialog is still open after the last action" >&2
exit 1
