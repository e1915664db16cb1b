#!/usr/bin/env bash
# The end-to-end runner's log check (tests/e2e/lib.sh) on GIMP's own lines
# for a crashed plug-in, a refused call and a segmentation fault, as GIMP
# 2.10 and the shell write them in English, German and French (the German
# and French runs of the suite see them so; French puts no-break spaces
# inside its quotes). Undeclared, each fails the
# run; a scenario that declares the kill or the calling errors is allowed
# just those lines, and in every language the same.
# Usage: e2e_log_check_reads_gimps_language.sh SOURCE
set -u
. "$1/tests/e2e/lib.sh"
LOG=$(mktemp "${TMPDIR:-/tmp}/vilo-log-check.XXXXXX") || exit 1
trap 'rm -f "$LOG"' EXIT
status=0

# DECLARED|LINE|REPORTED: whether the check reports LINE in a log that
# declares DECLARED (none, kill or calls).
while IFS='|' read -r declared line reported; do
  case $declared in
    kill) printf 'expecting the plug-in to be killed\nexpecting calling errors\n%s\n' "$line" >"$LOG" ;;
    calls) printf 'expecting calling errors\n%s\n' "$line" >"$LOG" ;;
    *) printf '%s\n' "$line" >"$LOG" ;;
  esac
  if [ -n "$(vilo_log_has_host_errors)" ]; then got=yes; else got=no; fi
  if [ "$got" = "$reported" ]; then echo "ok   $declared: $line"
  else echo "FAIL $declared: $line: reported $got, not $reported"; status=1; fi
done <<'CASES'
none|GIMP-Error: Plug-in crashed: "vilo"|yes
none|GIMP-Fehler: Das Plugin »vilo« ist abgestürzt|yes
none|GIMP-Erreur: Le greffon s’est arrêté brutalement : « vilo »|yes
kill|GIMP-Error: Plug-in crashed: "vilo"|no
kill|GIMP-Fehler: Das Plugin »vilo« ist abgestürzt|no
kill|GIMP-Erreur: Le greffon s’est arrêté brutalement : « vilo »|no
kill|GIMP-Fehler: Das Plugin »vilo-test-driver« ist abgestürzt|yes
kill|GIMP-Erreur: Le greffon s’est arrêté brutalement : « vilo-test-driver »|yes
none|GIMP-Error: Calling error for procedure 'vilo-plug-in':|yes
none|GIMP-Fehler: Fehler beim Aufruf der Prozedur »vilo-plug-in«:|yes
none|GIMP-Erreur: Erreur d’appel pour la procédure « vilo-plug-in » :|yes
calls|GIMP-Error: Calling error for procedure 'vilo-plug-in':|no
calls|GIMP-Fehler: Fehler beim Aufruf der Prozedur »vilo-plug-in«:|no
calls|GIMP-Erreur: Erreur d’appel pour la procédure « vilo-plug-in » :|no
calls|run_scenario.sh: Zeile 19: 27078 Speicherzugriffsfehler  gimp-console-2.10 -i|yes
calls|run_scenario.sh: ligne 19 : 27078 Erreur de segmentation  gimp-console-2.10 -i|yes
CASES
exit $status
