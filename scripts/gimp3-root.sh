#!/usr/bin/env bash
# Makes a Debian 13 root holding GIMP 3.0 and the build tools, so the GIMP 3
# host can be built and tested on a machine whose own system is too old for
# GIMP 3. Reuses the root when it is already complete; safe to run again.
#
#   VILO_GIMP3_ROOT   where the root lives (default /var/cache/vilo/trixie-root)
#   VILO_GIMP3_MIRROR Debian mirror (default: the one apt uses on this machine)
set -eu
root=${VILO_GIMP3_ROOT:-/var/cache/vilo/trixie-root}
stamp=$root/.vilo-root-complete
packages=(gimp libgimp-3.0-dev g++ cmake make pkg-config googletest libgtest-dev
          xvfb xauth xdotool x11-utils imagemagick gettext locales
          debhelper dpkg-dev fakeroot lintian build-essential)

# The stamp records the package list it was made with: a longer list
# installs what is new into the existing root.
if [ -x "$root/usr/bin/gimp-console-3.0" ] && [ "$(cat "$stamp" 2>/dev/null)" = "${packages[*]}" ]; then
  exit 0
fi
[ "$(id -u)" -eq 0 ] || { echo "gimp3-root.sh: needs root (debootstrap, chroot)" >&2; exit 1; }

mirror_from_apt() {
  # The first deb URI apt uses for the main archive here, so the root is made
  # from the same mirror as the host's own packages.
  local uri
  uri=$(grep -hE '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/* 2>/dev/null |
        grep -oE 'https?://[^ ]*/debian/?' | grep -v security | head -n1 || true)
  echo "${uri:-http://deb.debian.org/debian}"
}
mirror=${VILO_GIMP3_MIRROR:-$(mirror_from_apt)}

if ! command -v debootstrap >/dev/null; then
  # Other installs may hold apt's lock for a while: wait for it, not fail.
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq debootstrap \
    </dev/null
fi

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

# What is mounted below the root (mountinfo writes a space as \040).
mounts_below() {
  local point
  while read -r _ _ _ _ point _; do
    point=$(printf '%b' "$point")
    case $point in "$1"/*) echo "$point" ;; esac
  done </proc/self/mountinfo
}

# A root whose debootstrap was interrupted lacks its apt; start it over. A
# kill can leave mounts behind in it (debootstrap's proc and sys, its bind
# mounts of /dev/pts and /dev/shm in a container, ours of /dev): removing
# the root would then empty those folders of the host, so that is refused.
if [ ! -x "$root/usr/bin/apt-get" ] || [ ! -f "$root/var/lib/dpkg/status" ]; then
  left=$(mounts_below "$(realpath -m "$root")")
  if [ -n "$left" ]; then
    echo "gimp3-root.sh: $root is incomplete but still has mounts in it; unmount them first:" >&2
    echo "$left" >&2
    exit 1
  fi
  rm -rf "$root"
  mkdir -p "$(dirname "$root")"
  debootstrap --variant=minbase trixie "$root" "$mirror"
fi

mount_into proc proc "$root/proc"
mount_into sysfs sysfs "$root/sys"
mount_into bind /dev "$root/dev"
mount_into bind /dev/pts "$root/dev/pts"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
              HOME=/root DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq
in_root apt-get install -y -qq --no-install-recommends "${packages[@]}" </dev/null

# The translation scenarios run GIMP in German.
if ! in_root locale -a | grep -qix 'de_DE.utf-\?8'; then
  sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' "$root/etc/locale.gen"
  grep -qx 'de_DE.UTF-8 UTF-8' "$root/etc/locale.gen" || echo 'de_DE.UTF-8 UTF-8' >>"$root/etc/locale.gen"
  in_root locale-gen >/dev/null
fi

version=$(in_root gimp-console-3.0 --version 2>/dev/null | tail -n1)
case "$version" in
  *" 3.0."*) echo "gimp3-root.sh: $version in $root" ;;
  *) echo "gimp3-root.sh: unexpected GIMP version: '$version'" >&2; exit 1 ;;
esac
echo "${packages[*]}" >"$stamp"
