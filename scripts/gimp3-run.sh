#!/usr/bin/env bash
# Runs a shell command inside the GIMP 3 root (made first when missing) with
# this source tree bind-mounted read-only at $VILO_SRC and a build folder of
# its own at $VILO_BUILD, both paths inside the root:
#   scripts/gimp3-run.sh 'cmake -S "$VILO_SRC" -B "$VILO_BUILD" ...'
#   VILO_GIMP3_ROOT   the root (default /var/cache/vilo/trixie-root)
#   VILO_GIMP3_BUILD  build folder inside the root (default: one per tree)
# Mounts only what is not mounted yet and takes them down again on exit.
set -eu
repo=$(cd "$(dirname "$0")/.." && pwd)
root=${VILO_GIMP3_ROOT:-/var/cache/vilo/trixie-root}
export VILO_GIMP3_ROOT=$root
"$repo/scripts/gimp3-root.sh"

# One key per source tree, so worktrees keep their own build folders.
key=$(basename "$repo")-$(printf '%s' "$repo" | md5sum | cut -c1-8)
src=/src/$key
build=${VILO_GIMP3_BUILD:-/build/$key}

# Runs in the root share its proc and dev mounts: one at a time.
exec 9>"$root/.vilo-run.lock"
flock 9

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
mount_into() {  # mount_into TYPE-OR-BIND SOURCE TARGET
  mountpoint -q "$3" && return 0
  mkdir -p "$3"
  if [ "$1" = bind ]; then mount --bind "$2" "$3"; else mount -t "$1" "$2" "$3"; fi
  mounted+=("$3")
}
mount_into proc proc "$root/proc"
mount_into sysfs sysfs "$root/sys"
mount_into bind /dev "$root/dev"
mount_into bind /dev/pts "$root/dev/pts"
if ! mountpoint -q "$root$src"; then
  mount_into bind "$repo" "$root$src"
  mount -o remount,bind,ro "$root$src"
fi
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root$build"

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  VILO_SRC="$src" VILO_BUILD="$build" bash -c "set -e; $1"
