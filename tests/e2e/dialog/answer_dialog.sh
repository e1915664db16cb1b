#!/usr/bin/env bash
# Plays the user of one "Vilo Tool" dialog (or the one titled
# $VILO_DIALOG_TITLE): waits for it to appear, focuses it and performs the
# actions in order. Keys and clicks go through the X
# server's input extension to the focused window, as a keyboard's and a
# mouse's would. Needs VILO_PROBE_DIR (the probe module's snapshots) and
# VILO_SEND_DELETE (the delete-event tool).
# Actions: key:KEYS (xdotool key names), type:TEXT, probe (a snapshot),
# click:PATTERN (the middle of the widget whose snapshot line matches the
# extended regular expression, located through a new snapshot),
# screenshot:PATH, close (a window manager's delete request),
# stroke:BUTTON:PATTERN:FX0,FY0,FX1,FY1 (presses BUTTON - 1, 3 or ctrl+1 -
# at fractions FX0,FY0 of the matching widget, drags to FX1,FY1 in small
# steps and releases), hold:BUTTON:PATTERN:FX0,FY0,FX1,FY1 (the same
# without the release, which release:BUTTON gives later), shot:PATTERN:PATH (a screenshot of just that widget,
# in a format ImageMagick picks from PATH), wait:REGEX (snapshots until one
# has a line matching REGEX), sleep:SECONDS.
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

# On a loaded machine the X server can turn a new client away for a moment
# ("Can't open display"); such a call did nothing, so it is tried again.
# Any other failure is the caller's to handle.
xdotool() {
  local try errors status
  for try in 1 2 3 4 5; do
    errors=$(mktemp)
    command xdotool "$@" 2>"$errors"
    status=$?
    if [ $status -eq 0 ] || ! grep -q "Can't open display" "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return $status
    fi
    rm -f "$errors"
    sleep 0.2
  done
  echo "answer_dialog: the X server refused xdotool $try times" >&2
  return $status
}

# The title is translated: VILO_DIALOG_TITLE names it for another language.
title=${VILO_DIALOG_TITLE:-Vilo Tool}
# Looks again until the dialog shows: a window that closes while xdotool
# walks the window tree (GIMP's start-up plug-ins open and close their own)
# ends that search with BadWindow, and a single --sync search would give up.
window=
deadline=$((SECONDS + wait_limit))
while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ]; do
  window=$(timeout $((deadline - SECONDS)) xdotool search --sync --onlyvisible --name "^$title\$" \
    2>/dev/null | head -n1)
  [ -n "$window" ] || sleep 0.2
done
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

# Sets `at` to the geometry x,y,w,h of the first widget whose line in a new
# snapshot matches (in this shell, so the snapshot count stays right).
locate() {
  probe
  at=$(grep -E -- "$1" "$snapshot" | head -n1 | sed -n 's/.* @\([0-9]*\),\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3,\4/p')
}

stroke() {  # stroke SPEC [hold]
  local spec=$1 hold=${2:-} button rest pattern fractions at x y w h modifier=""
  button=${spec%%:*} rest=${spec#*:}
  pattern=${rest%:*} fractions=${rest##*:}
  case $button in ctrl+*) modifier=ctrl button=${button#ctrl+} ;; esac
  locate "$pattern"
  [ -n "$at" ] || fail "no widget matches $pattern"
  IFS=, read -r x y w h <<<"$at"
  # Twenty steps from the start to the end, in window pixels.
  local points
  points=$(awk -v x="$x" -v y="$y" -v w="$w" -v h="$h" -v f="$fractions" 'BEGIN {
    split(f, a, ","); for (i = 0; i <= 20; i++) {
      t = i / 20; printf "%d %d\n", x + w * (a[1] + t * (a[3] - a[1])), y + h * (a[2] + t * (a[4] - a[2])) } }')
  local first=1
  [ -z "$modifier" ] || xdotool keydown "$modifier"
  while read -r px py; do
    xdotool mousemove --window "$window" "$px" "$py"
    if [ $first = 1 ]; then xdotool mousedown "$button"; first=0; fi
    sleep 0.02
  done <<<"$points"
  [ -n "$hold" ] && return 0
  xdotool mouseup "$button"
  [ -z "$modifier" ] || xdotool keyup "$modifier"
  xdotool mousemove 1270 1010
}

shot() {
  local spec=$1 pattern path at x y w h
  pattern=${spec%:*} path=${spec##*:}
  locate "$pattern"
  [ -n "$at" ] || fail "no widget matches $pattern"
  IFS=, read -r x y w h <<<"$at"
  /usr/bin/import -window "$window" -crop "${w}x${h}+${x}+${y}" +repage "$path"
}

wait_for() {
  local pattern=$1 deadline=$((SECONDS + wait_limit))
  while [ $SECONDS -lt $deadline ]; do
    probe
    grep -qE -- "$pattern" "$snapshot" && return 0
    sleep 0.2
  done
  fail "no snapshot matched $pattern within ${wait_limit}s"
}

for action in "$@"; do
  case $action in
    key:*) xdotool key "${action#key:}" ;;
    type:*) xdotool type -- "${action#type:}" ;;
    probe) probe ;;
    click:*) click "${action#click:}" ;;
    screenshot:*) probe && /usr/bin/import -window "$window" "${action#screenshot:}" ;;
    close) "$VILO_SEND_DELETE" "$window" ;;
    stroke:*) stroke "${action#stroke:}" ;;
    hold:*) stroke "${action#hold:}" hold ;;
    release:*) xdotool mouseup "${action#release:}" && xdotool mousemove 1270 1010 ;;
    shot:*) shot "${action#shot:}" ;;
    wait:*) wait_for "${action#wait:}" ;;
    sleep:*) sleep "${action#sleep:}" ;;
    *) fail "unknown action $action" ;;
  esac || fail "$action failed"
done

for _ in $(seq 600); do
  xwininfo -id "$window" >/dev/null 2>&1 || exit 0
  sleep 0.05
done
echo "answer_dialog: the dialog is still open after the last action" >&2
exit 1
