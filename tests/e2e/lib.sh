# Shared by the end-to-end scripts: a scratch GIMP profile per test, the
# plug-ins installed into it, a batch run, and the log checks.
# The user's real profile is never touched: HOME and XDG_CONFIG_HOME point
# into the scratch folder.

GIMP_TIMEOUT=${GIMP_TIMEOUT:-180}

# Makes a fresh profile by letting GIMP set it up itself (an empty batch run);
# a hand-made GIMP/2.10 folder would skip GIMP's first-run set-up.
vilo_make_profile() {
  local dir=$1
  rm -rf "$dir" && mkdir -p "$dir"
  HOME=$dir XDG_CONFIG_HOME=$dir/.config timeout "$GIMP_TIMEOUT" \
    gimp-console-2.10 -i -d -f -b '(gimp-quit 0)' >"$dir/setup.log" 2>&1
  [ -d "$dir/.config/GIMP/2.10/plug-ins" ] || { cat "$dir/setup.log"; return 1; }
}

# Copies the template profile into a new scratch folder and points the
# environment at it. Fails when the folder cannot be made: an empty SCRATCH
# would put the profile, and GIMP's HOME, into the root folder.
vilo_use_profile_copy() {
  local template=$1
  SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/vilo-e2e.XXXXXX") || return 1
  cp -a "$template/." "$SCRATCH/" || return 1
  export HOME=$SCRATCH XDG_CONFIG_HOME=$SCRATCH/.config
  PLUGIN_DIR=$XDG_CONFIG_HOME/GIMP/2.10/plug-ins
}

# Installs an executable as GIMP expects: in a folder named after it. With
# VILO_CATALOGUES naming a folder of LANG/LC_MESSAGES/*.mo, the plug-in's
# catalogues go beside it in locale/, as a user install lays them out.
vilo_install_plugin() {
  local binary=$1 name
  name=$(basename "$binary")
  mkdir -p "$PLUGIN_DIR/$name"
  install -m 0755 "$binary" "$PLUGIN_DIR/$name/$name"
  if [ "$name" = vilo ] && [ -n "${VILO_CATALOGUES:-}" ]; then
    cp -r "$VILO_CATALOGUES/." "$PLUGIN_DIR/$name/locale/"
  fi
}

# Runs Script-Fu batch commands in a headless GIMP; output goes to $LOG.
# GIMP_PROGRAM=gimp-2.10 runs GIMP with its interface instead (on $DISPLAY),
# the only kind that passes a plug-in's progress on.
vilo_gimp_batch() {
  local args=()
  for command in "$@"; do args+=(-b "$command"); done
  if [ "${GIMP_PROGRAM:-gimp-console-2.10}" = gimp-console-2.10 ]; then args=(-i "${args[@]}"); fi
  timeout "$GIMP_TIMEOUT" "${GIMP_PROGRAM:-gimp-console-2.10}" -d -f -s "${args[@]}" \
    -b '(gimp-quit 0)' >"$LOG" 2>&1
}

# GIMP reports a plug-in's failures only on its own output. A scenario that
# makes bad calls on purpose says so with a line "expecting calling errors",
# and only the host's calling-error lines are then allowed. GIMP (and the
# shell, for a segmentation fault) say it in the user's language: the runs
# in German and French are read in their words too.
VILO_CALLING_ERROR='calling error|Fehler beim Aufruf|Erreur d’appel'
VILO_CRASH='Plug-in crashed|Plugin »[^«]*« ist abgestürzt|greffon s’est arrêté brutalement'
VILO_SEGFAULT='Segmentation fault|Speicherzugriffsfehler|Erreur de segmentation'
vilo_log_has_host_errors() {
  local pattern="experienced an execution error|$VILO_CALLING_ERROR|$VILO_CRASH|$VILO_SEGFAULT|CRITICAL|wrote no status"
  if grep -qx 'expecting calling errors' "$LOG"; then
    pattern="experienced an execution error|$VILO_CRASH|$VILO_SEGFAULT|CRITICAL"
  fi
  # A scenario that kills the plug-in on purpose expects the host's word for
  # it (and only for the plug-in under test).
  if grep -qx 'expecting the plug-in to be killed' "$LOG"; then
    # (French puts no-break spaces inside its quotes.)
    grep -iE "$pattern" "$LOG" | grep -vxE -e 'GIMP-Error: Plug-in crashed: "vilo"' \
      -e 'GIMP-Fehler: Das Plugin »vilo« ist abgestürzt' \
      -e 'GIMP-Erreur: Le greffon s’est arrêté brutalement[^a-z]*vilo[^a-z-]*'
    return
  fi
  grep -iE "$pattern" "$LOG"
}

# A scenario that says "expecting N Done messages" must see exactly N runs
# end with the final message.
vilo_log_has_wrong_done_count() {
  local expected seen
  expected=$(sed -n 's/^expecting \([0-9]*\) Done messages$/\1/p' "$LOG" | tail -n 1)
  [ -n "$expected" ] || return 1
  seen=$(grep -c 'Done\.$' "$LOG")
  [ "$seen" -ne "$expected" ] && echo "expected $expected Done messages, saw $seen"
}

# A scenario that says "expecting line: TEXT" must see TEXT on some other
# line of the log, such as one the plug-in wrote to its standard error.
vilo_log_misses_expected_lines() {
  local text missing=1
  while IFS= read -r text; do
    grep -v '^expecting line: ' "$LOG" | grep -qF -- "$text" || { echo "no line with: $text"; missing=0; }
  done < <(sed -n 's/^expecting line: //p' "$LOG")
  return $missing
}

# Starts a private X server on a free display (Xvfb picks it and reports it
# through -displayfd once it accepts clients) and points DISPLAY at it.
# Sets X_SERVER_PID; the caller stops it.
vilo_start_x_server() {
  local ready number
  ready=$(mktemp -u "${TMPDIR:-/tmp}/vilo-x.XXXXXX")
  mkfifo "$ready"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" >/dev/null 2>&1 &
  X_SERVER_PID=$!
  read -r -t 30 number <"$ready"
  rm -f "$ready"
  [ -n "$number" ] || { echo "Xvfb did not start"; return 1; }
  export DISPLAY=:$number
}
