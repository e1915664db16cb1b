#!/usr/bin/env bash
# scripts/install-deps.sh on a machine whose daily apt jobs still hold apt's
# locks (as on a freshly booted one): it waits for them and installs, rather
# than fail. Stand-ins: dpkg-query reports one package missing; apt-get
# finds the lists locked for its first two updates and the package database
# locked once, which only an install that asks to wait for the lock (as
# apt-get does with DPkg::Lock::Timeout) gets past; sleep returns at once;
# locale lists the languages the script would otherwise generate. Run
# once as root and once as a user, through a sudo that resets the
# environment as the real one does: apt-get must see DEBIAN_FRONTEND either
# way, or it may stop to ask questions.
# Usage: install_deps_waits_for_apt_locks.sh SOURCE
set -u
source=$1
fakes=$(mktemp -d) || exit 1
trap 'rm -rf "$fakes"' EXIT

cat >"$fakes/dpkg-query" <<'EOF'
#!/bin/sh
for last; do :; done
[ "$last" = xdotool ] && exit 1
printf 'install ok installed'
EOF
cat >"$fakes/apt-get" <<EOF
#!/bin/bash
echo "apt-get [\${DEBIAN_FRONTEND:-}] \$*" >>"$fakes/calls"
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
printf '#!/bin/sh\nexec env -i PATH="$PATH" "$@"\n' >"$fakes/sudo"
chmod +x "$fakes"/*
mkdir "$fakes/user"
printf '#!/bin/sh\necho 1000\n' >"$fakes/user/id"
chmod +x "$fakes/user/id"

status=0
for who in root user; do
  path=$fakes:$PATH
  [ $who = root ] || path=$fakes/user:$path
  echo 2 >"$fakes/lists-lock"
  echo 1 >"$fakes/dpkg-lock"
  : >"$fakes/calls"
  PATH=$path "$source/scripts/install-deps.sh" >"$fakes/output" 2>&1 </dev/null
  code=$?
  cat "$fakes/output"
  if [ $code -eq 0 ]; then echo "ok   as $who: install-deps.sh succeeds"
  else echo "FAIL as $who: install-deps.sh exits with $code"; status=1; fi
  if grep -q ' install .*xdotool' "$fakes/calls" && [ "$(cat "$fakes/dpkg-lock")" = 0 ]; then
    echo "ok   as $who: the missing package is installed"
  else
    echo "FAIL as $who: the missing package is not installed; apt-get calls:"; cat "$fakes/calls"
    status=1
  fi
  if grep ' install ' "$fakes/calls" | grep -qv '^apt-get \[noninteractive\]'; then
    echo "FAIL as $who: apt-get installs without DEBIAN_FRONTEND=noninteractive:"; cat "$fakes/calls"
    status=1
  fi
done
exit $status
