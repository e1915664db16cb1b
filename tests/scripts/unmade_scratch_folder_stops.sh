#!/usr/bin/env bash
# The test scripts that work in a scratch folder stop when the folder cannot
# be made (a full or read-only temporary folder), instead of going on with
# an empty path: the root folder, where a run as root would copy profiles,
# build packages and start GIMP. The scripts run in a mount namespace of
# their own in which the whole file system is read-only, so mktemp fails and
# nothing can be written whatever a script does; every tool that would write
# or start something is a stand-in that only records its call. Each script
# must fail without calling any. Skips (77) where no namespace can be made.
# Usage: unmade_scratch_folder_stops.sh SOURCE
set -u
source=$(cd "$1" && pwd)

if [ "${2:-}" != --inside ]; then
  fakes=$(mktemp -d) || exit 1
  trap 'rm -rf "$fakes"' EXIT
  mkdir "$fakes/log"
  for tool in cp mkdir install tar timeout gimp-console-2.10 gimp-2.10 Xvfb cmake xgettext \
              msgfmt msgmerge dpkg dpkg-buildpackage lintian; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/log/calls"\nexit 1\n' "$tool" "$fakes" >"$fakes/$tool"
  done
  chmod +x "$fakes"/*
  for namespace in "unshare --mount --propagation private" \
                   "unshare --map-root-user --mount --propagation private"; do
    if $namespace true 2>/dev/null; then
      VILO_FAKES=$fakes $namespace "$0" "$source" --inside
      exit $?
    fi
  done
  echo "skipped: no mount namespace can be made here"
  exit 77
fi

fakes=$VILO_FAKES
mount -o remount,bind,ro / || { echo "skipped: cannot make / read-only"; exit 77; }
mount -t tmpfs tmpfs "$fakes/log" || exit 1
status=0
run_case() {  # what, command...
  local what=$1 code
  shift
  : >"$fakes/log/calls"
  PATH=$fakes:$PATH "$@" >"$fakes/log/output" 2>&1 </dev/null
  code=$?
  if [ "$code" -ne 0 ] && [ ! -s "$fakes/log/calls" ]; then
    echo "ok   $what stops (status $code)"
  else
    echo "FAIL $what: status $code, called:"
    sed 's/^/       /' "$fakes/log/calls"
    status=1
  fi
}
absent=$fakes/absent
run_case "e2e scenario" "$source/tests/e2e/run_scenario.sh" "$absent" "$absent" "$absent" a_scenario
run_case "e2e registration" "$source/tests/e2e/check_registration.sh" "$absent" "$absent"
run_case "e2e install" "$source/tests/e2e/check_install.sh" "$absent" "$absent" "$source" help
run_case "catalogue check" "$source/tests/po/check_catalogues.sh" "$source" --language=C++
# As root and with the package not installed, the package test reaches its
# scratch folder; otherwise it skips (77) before, which also calls nothing.
run_case "package test" "$source/tests/package/check_package.sh" "$source"
exit $status
