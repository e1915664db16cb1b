#!/usr/bin/env bash
# Builds the GIMP 3 host inside the Debian 13 root (scripts/gimp3-root.sh,
# made first when missing) and runs its tests there with ctest: the core's
# unit tests and the end-to-end scenarios in a headless GIMP 3. The source
# tree is bind-mounted read-only; the build folder lives inside the root.
#   VILO_GIMP3_ROOT   the root (default /var/cache/vilo/trixie-root)
#   VILO_GIMP3_BUILD  build folder inside the root (default: one per tree)
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
root=${VILO_GIMP3_ROOT:-/var/cache/vilo/trixie-root}
export VILO_GIMP3_ROOT=$root
"$repo/scripts/gimp3-root.sh"

# One key per source tree, so worktrees keep their own build folders.
key=$(basename "$repo")-$(printf '%s' "$repo" | md5sum | cut -c1-8)
src=/src/$key
build=${VILO_GIMP3_BUILD:-/build/$key}
jobs=$(nproc)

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
mount_into bind "$repo" "$root$src"
mount -o remount,bind,ro "$root$src"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  bash -c "set -e
    cmake -S '$src' -B '$build' -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVILO_HOST=gimp3 \
      -DVILO_BUILD_BENCH=OFF >/dev/null
    cmake --build '$build' -j$jobs
    cd '$build'
    ctest -j$jobs --output-on-failure --timeout 600 </dev/null"
