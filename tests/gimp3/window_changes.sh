#!/usr/bin/env bash
# A user who opens Vilo's dialog from GIMP 3's own windows, then changes the
# image through GIMP's menus and keys while the dialog is open, then presses
# OK: window_changes.sh PLUGIN TEMPLATE CASE. GIMP runs a plug-in started
# from its menus without holding the image, so a closed image is gone at
# once (a script's call holds it until the call returns); each change must end
# the run with its message and leave the image as the change left it. The
# full GIMP in an X server of its own, no window manager: xdotool focuses
# the windows itself, and GIMP's menus open from the keyboard.
set -u
here=$(cd "$(dirname "$0")" && pwd)

# CASE: the keys that make the change in the image window, and the message
# the run must end with. The snake-* cases open the snake's options dialog
# (Tools > Selection Tools > Vilo plugin) instead: it reads the layer after
# OK, so only an image or layer gone is refused there.
case_keys() {
  case "$1" in
    close | snake-close) echo "ctrl+w" ;;       # File > Close View
    flip) echo "alt+i t h" ;;                   # Image > Transform > Flip Horizontally
    rotate) echo "alt+i t 1" ;;                 # Image > Transform > Rotate 180
    crop) echo "alt+i c" ;;                     # Image > Crop to Selection
    delete-layer | snake-delete-layer) echo "alt+l d" ;; # Layer > Delete Layers
    undo-paint) echo "ctrl+z" ;;                # Edit > Undo of the last paint
  esac
}
case_message() {
  case "$1" in
    *close | *delete-layer) echo "The image was closed or the layer removed while Vilo worked on it" ;;
    flip | rotate | undo-paint) echo "The layer was flipped, rotated or painted over" ;;
    crop) echo "The layer was scaled, cropped or moved" ;;
  esac
}

# The command: its dialog's title, the words GIMP's action search finds it
# by, and how many results down it is listed (the snake's first one is
# Select > Vilo plugin, which shows no dialog).
case_dialog() { case "$1" in snake-*) echo "Vilo Tool" ;; *) echo "Vilo Object Select" ;; esac; }
case_words() { case "$1" in snake-*) echo "Vilo plugin" ;; *) echo "Vilo Object Select" ;; esac; }
case_rank() { case "$1" in snake-*) echo 2 ;; *) echo 1 ;; esac; }

# The first window whose name matches, looked for again while a window that
# closes mid-search ends xdotool's search with BadWindow.
find_window() {  # find_window PATTERN SECONDS
  local window="" deadline=$((SECONDS + $2))
  while [ -z "$window" ] && [ "$SECONDS" -lt "$deadline" ]; do
    window=$(xdotool search --name "$1" 2>/dev/null | head -n1)
    [ -n "$window" ] || sleep 0.3
  done
  echo "$window"
}
wait_for_file() {  # wait_for_file FILE SECONDS
  local deadline=$((SECONDS + $2))
  while [ ! -s "$1" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
  [ -s "$1" ]
}
asked=0 answer=
ask() {  # ask REQUEST: the image side's answer in $answer
  # Whole or not at all: the image side may look at any moment.
  echo "$1" >"$VILO_WINDOW_DIR/q.tmp" && mv "$VILO_WINDOW_DIR/q.tmp" "$VILO_WINDOW_DIR/q.$asked"
  answer=
  wait_for_file "$VILO_WINDOW_DIR/a.$asked" 60 && answer=$(cat "$VILO_WINDOW_DIR/a.$asked")
  asked=$((asked + 1))
}
keys_to() {  # keys_to WINDOW KEY...: each key once the last had time to open its menu
  local window=$1 key
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || return 1
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.7
  done
}

if [ "${1:-}" = --inside ]; then
  # In the X server: GIMP, and the user at its windows.
  case=$2
  out=$VILO_WINDOW_DIR/out err=$VILO_WINDOW_DIR/err
  gimp-3.0 --no-splash --console-messages --quit --batch-interpreter python-fu-eval \
    -b "exec(open('$here/window_changes.py').read()); run_window_case('$case', '$VILO_WINDOW_DIR')" \
    >"$out" 2>"$err" </dev/null &
  gimp=$!
  fail() {
    echo "FAIL: $case: $1"
    ask end
    wait "$gimp"
    exit 1
  }
  wait_for_file "$VILO_WINDOW_DIR/ready" 120 || fail "GIMP made no image"
  image_window=$(find_window "^\[Untitled\]" 60)
  [ -n "$image_window" ] || fail "no image window"
  # GIMP's action search (/) finds the command by its menu label.
  title=$(case_dialog "$case") words=$(case_words "$case") rank=$(case_rank "$case")
  dialog=
  for attempt in 1 2 3; do
    keys_to "$image_window" slash
    search=$(find_window "^Search Actions" 10)
    [ -n "$search" ] || continue
    xdotool windowfocus --sync "$search" 2>/dev/null
    xdotool key ctrl+a type --delay 30 "$words"
    sleep 1
    for ((i = 1; i < rank; i++)); do xdotool key Down; sleep 0.3; done
    xdotool key Return
    dialog=$(find_window "^$title" 30)
    [ -n "$dialog" ] && break
    xdotool key Escape
  done
  [ -n "$dialog" ] || fail "the dialog $title did not open"
  sleep 3  # the object dialog's preview settles
  # A key sent before its menu maps is lost: tried again until the image changes.
  changed=
  read -r -a keys <<<"$(case_keys "$case")"
  for attempt in 1 2 3; do
    keys_to "$image_window" "${keys[@]}"
    # GIMP may take a while to make the change on a loaded machine: looked at
    # a few times before the keys go again (twice would undo a flip).
    for look in 1 2 3 4 5; do
      sleep 1
      ask snapshot
      changed=$answer
      [ "$changed" = changed ] && break
    done
    [ "$changed" = changed ] && break
    xdotool key Escape Escape
  done
  [ "$changed" = changed ] || fail "the keys ${keys[*]} did not change the image"
  xdotool windowfocus --sync "$dialog" 2>/dev/null && xdotool key Return
  message=$(case_message "$case")
  deadline=$((SECONDS + 60))
  while ! grep -q "$message" "$err" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.3; done
  if grep -q "$message" "$err"; then
    echo "PASS: $case: OK ends with: $message"
  else
    echo "FAIL: $case: OK did not end with: $message"
  fi
  ask check
  ask end
  wait "$gimp"
  cat "$out"
  grep -F -e "Vilo" -e "vilo" "$err" | grep -v -e "no mnemonic" -e "catalog" -e "Localization" \
    -e "set_i18n" >&2 || true
  exit 0
fi

plugin=$1 template=$2 case=$3
[ -n "$(case_keys "$case")" ] || { echo "window_changes.sh: no case $case" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$template/." "$work/"
folder=$work/.config/GIMP/3.0/plug-ins/vilo
mkdir -p "$folder/locale" "$work/window"
cp "$plugin" "$folder/vilo"
status=0
HOME=$work XDG_CONFIG_HOME=$work/.config VILO_TESTS=$here VILO_WINDOW_DIR=$work/window \
  timeout 280 xvfb-run -a -s "-screen 0 1280x1000x24" "$0" --inside "$case" \
  >"$work/result" </dev/null || status=$?
cat "$work/result"
if [ "$status" -ne 0 ]; then echo "FAIL: the run ended with status $status"; exit 1; fi
if grep -q -i -e "crashed" -e "segmentation" -e "wire protocol" "$work/window/err"; then
  echo "FAIL: the plug-in crashed"; exit 1
fi
# The user took the image or layer away: no call of the plug-in may be one
# GIMP refuses (it would show the user that calling error as well).
if grep -q "Calling error for procedure 'gimp-" "$work/window/err"; then
  echo "FAIL: the plug-in made a call GIMP refused"; exit 1
fi
! grep -q "^FAIL" "$work/result" && grep -q "^WINDOW CASE END $case: 0 failed" "$work/result"
