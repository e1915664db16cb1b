#!/usr/bin/env bash
# scripts/gimp3-root.sh starts an incomplete root over by removing it; when
# an interrupted run left a folder of the host mounted in it, that folder's
# files must survive. Runs in a mount namespace of its own, on a scratch root
# (a path with a space) whose dev/ is a bind mount of a scratch folder, with
# a mirror that answers nothing, so no debootstrap can get anywhere. Skips
# (77) without a namespace or without debootstrap (the script would
# install it).
# Usage: gimp3_root_keeps_mounted_folders.sh SOURCE
set -u
source=$1
command -v debootstrap >/dev/null || { echo "skipped: no debootstrap"; exit 77; }
if [ "${2:-}" != --inside ]; then
  for namespace in "unshare --mount --propagation private" \
                   "unshare --map-root-user --mount --propagation private"; do
    if $namespace true 2>/dev/null; then
      $namespace "$0" "$source" --inside
      exit $?
    fi
  done
  echo "skipped: no mount namespace can be made here"
  exit 77
fi

work=$(mktemp -d) || exit 1
trap 'umount "$work/the root/dev" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/host dev" "$work/the root/dev"
echo node >"$work/host dev/node"
mount --bind "$work/host dev" "$work/the root/dev" || { echo "skipped: cannot bind-mount"; exit 77; }
VILO_GIMP3_ROOT="$work/the root" VILO_GIMP3_MIRROR=http://127.0.0.1:9/debian \
  "$source/scripts/gimp3-root.sh" </dev/null
code=$?
status=0
if [ -f "$work/host dev/node" ]; then echo "ok   the mounted folder keeps its files"
else echo "FAIL the mounted folder was emptied"; status=1; fi
if [ $code -ne 0 ]; then echo "ok   the script fails (status $code)"
else echo "FAIL the script reports success"; status=1; fi
exit $status
