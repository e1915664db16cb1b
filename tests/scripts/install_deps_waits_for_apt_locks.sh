#!/usr/bin/env bash
# scripts/install-deps.sh on a machine whose daily apt jobs still hold apt's
# locks (as on a freshly booted one): it waits for them and installs, rather
# than fail. Stand-ins: dpkg-query reports one package missing; apt-get
# finds the lists locked for its first two updates and the package database
# locked once, which only an install that asks to wait for the lock (as
# apt-get does with DPkg::Lock::Timeout) gets past; sleep returns at once;
# locale lists the languages the script would otherwise generate.
# Usage: install_deps_waits_for_apt_locks.sh SOURCE
set -u
source=$1
fakes=$(mktemp -d) || exit 1
trap 'rm -rf "$fakes"' EXIT
echo 2 >"$fakes/lists-lock"
echo 1 >"$fakes/dpkg-lock"

cat >"$fakes/dpkg-query" <<'EOF'
#!/bin/sh
for last; do :; done
[ "$last" = xdotool ] && exit 1
printf 'install ok installed'
EOF
cat >"$fakes/apt-get" <<EOF
#!/bin/bash
echo "apt-get \$*" >>"$fakes/calls"
held() { local n; n=\$(cat "$fakes/\$1"); [ "\$n" -gt 0 ] && echo \$((n - 1)) >"$fakes/\$1"; }
case " \$* " in
  *" update "*)
    if held lists-lock; then echo "E: Could not get lock /var/lib/apt/lists/lock" >&2; exit 100; fi ;;
  *" install "*)
    case " \$* " in *" DPkg::Lock::Timeout="*) echo 0 >"$fakes/dpkg-lock" ;; esac
    if held dpkg-lock; then echo "E: Could not get lock /var/lib/dpkg/lock-frontend" >&2; exit 100; fi ;;
esac
exit 0
EOF
printf '#!/bin/sh\nexit 0\n' >"$fakes/sleep"
printf '#!/bin/sh\nprintf "C.utf8\\nde_DE.utf8\\nfr_FR.utf8\\n"\n' >"$fakes/locale"
printf '#!/bin/sh\nexec "$@"\n' >"$fakes/sudo"  # in case the test runs as another user
chmod +x "$fakes"/*

PATH=$fakes:$PATH "$source/scripts/install-deps.sh" >"$fakes/output" 2>&1 </dev/null
code=$?
cat "$fakes/output"
status=0
if [ $code -eq 0 ]; then echo "ok   install-deps.sh succeeds"
else echo "FAIL install-deps.sh exits with $code"; status=1; fi
if grep -q ' install .*xdotool' "$fakes/calls" 2>/dev/null && [ "$(cat "$fakes/dpkg-lock")" = 0 ]; then
  echo "ok   the missing package is installed"
else
  echo "FAIL the missing package is not installed; apt-get calls:"; cat "$fakes/calls" 2>/dev/null
  status=1
fi
exit $status
