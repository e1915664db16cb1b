# Shared by the package tests of both hosts: the refusals that keep the test
# away from a user's own install, a scratch folder cleaned up on every way
# out (removing the package when this test installed it), the check helper,
# and the package built from a copy of the source. Sourced with $source set.
package=gimp-plugin-vilo

[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root (dpkg -i)"; exit 77; }
if dpkg-query -W -f='${Status}' $package 2>/dev/null | grep -q "ok installed"; then
  echo "skipped: $package is already installed; remove it to run this test"
  exit 77
fi
for tool in dpkg-buildpackage dh lintian; do
  command -v $tool >/dev/null || { echo "missing $tool (apt-get install dpkg-dev debhelper lintian)"; exit 1; }
done

# An empty $work would build and install from the root folder.
work=$(mktemp -d "${TMPDIR:-/tmp}/vilo-package.XXXXXX") || exit 1
installed=""
cleanup() {
  [ -z "$installed" ] || dpkg -r $package >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
status=0
check() {  # condition text
  if eval "$1"; then echo "ok   $2"; else echo "FAIL $2"; status=1; fi
}

# Builds the package from a copy of the source without build folders (with
# git when the source is a checkout, else by plain copy: the GIMP 3 root
# mounts the tree read-only and has no git); sets $deb.
build_package() {
  mkdir "$work/vilo"
  if command -v git >/dev/null && git -C "$source" rev-parse >/dev/null 2>&1; then
    (cd "$source" && git ls-files -co --exclude-standard -z | grep -zv '^build/' |
      xargs -0 tar cf - 2>/dev/null) | tar xf - -C "$work/vilo"
  else
    tar -C "$source" --exclude=./build --exclude=./.git --exclude='./obj-*' -cf - . |
      tar -xf - -C "$work/vilo"
  fi
  (cd "$work/vilo" && dpkg-buildpackage -b -us -uc) >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log"; echo "FAIL the package build"; exit 1; }
  deb=$(ls "$work"/${package}_*.deb)
  echo "ok   built $(basename "$deb")"
}
