# What the host comparisons share: a work folder both GIMPs see, one batch
# in GIMP 2.10 here and one in GIMP 3 inside the Debian 13 root, each in a
# scratch profile with the plug-in installed, and the check that every case
# wrote its selection. Sourced after `set -eu`, with $here set.
repo=$(cd "$here/../.." && pwd)
root=${VILO_GIMP3_ROOT:-/var/cache/vilo/trixie-root}

# hosts_work PREFIX PLUGIN2 [ARG]: stops with the usage on -h/--help or
# when the 2.10 plug-in or the GIMP 3 root is missing (mktemp's own words
# about a template say neither), then makes $work inside the root (so both
# hosts see it) and $inner, its path as seen from inside the root; removed
# on exit unless VILO_KEEP is set.
hosts_work() {
  local script=${0##*/}
  case ${3:-} in
    -h | --help) echo "usage: $script [GIMP2-PLUGIN]   (default build/vilo)"; exit 0 ;;
  esac
  [ -x "$2" ] || {
    echo "$script: no GIMP 2.10 plug-in at $2: build it first (scripts/build.sh)" >&2; exit 1; }
  [ -x "$root/usr/bin/gimp-console-3.0" ] || {
    echo "$script: no GIMP 3 root at $root: make it and build the GIMP 3 plug-in with" \
         "tests/gimp3/run.sh (or set VILO_GIMP3_ROOT)" >&2; exit 1; }
  work=$(mktemp -d "$root/tmp/$1.XXXXXX")
  trap '[ -n "${VILO_KEEP:-}" ] || rm -rf "$work"' EXIT
  inner=${work#"$root"}
}

# run_gimp2 PLUGIN BATCH: one batch in GIMP 2.10 with PLUGIN installed; the
# log goes to $work/gimp2.log.
run_gimp2() {
  local home=$work/home2
  mkdir -p "$home"
  HOME=$home XDG_CONFIG_HOME=$home/.config timeout 120 gimp-console-2.10 -i -d -f \
    -b '(gimp-quit 0)' >/dev/null 2>&1 </dev/null || true
  mkdir -p "$home/.config/GIMP/2.10/plug-ins/vilo"
  cp "$1" "$home/.config/GIMP/2.10/plug-ins/vilo/vilo"
  HOME=$home XDG_CONFIG_HOME=$home/.config timeout 600 gimp-console-2.10 -i -d -f \
    -b "$2" -b '(gimp-quit 0)' >"$work/gimp2.log" 2>&1 </dev/null || true
}

# run_gimp3 PYTHON: one Python batch in GIMP 3 inside the root with the
# plug-in tests/gimp3/run.sh built; the log goes to $work/gimp3.log. PYTHON
# is read by the shell inside the root: $VILO_SRC there is the source tree.
run_gimp3() {
  "$repo/scripts/gimp3-run.sh" "
  home=$inner/home3; mkdir -p \$home
  HOME=\$home XDG_CONFIG_HOME=\$home/.config timeout 120 gimp-console-3.0 -i --quit -b '' >/dev/null 2>&1 || true
  mkdir -p \$home/.config/GIMP/3.0/plug-ins/vilo/locale
  cp \"\$VILO_BUILD/vilo\" \$home/.config/GIMP/3.0/plug-ins/vilo/vilo
  HOME=\$home XDG_CONFIG_HOME=\$home/.config timeout 600 gimp-console-3.0 -i --quit \
    --batch-interpreter python-fu-eval -b \"$1\" >$inner/gimp3.log 2>&1 || true"
}

# compare_hosts NAME...: fails with the host's log when a case wrote no
# selection, else prints how far the two hosts' selections differ.
compare_hosts() {
  local name host
  for name in "$@"; do
    for host in gimp2 gimp3; do
      [ -s "$work/$name.$host.pgm" ] || { echo "$name: no selection from $host"; cat "$work/$host.log"; exit 1; }
    done
  done
  python3 "$here/compare.py" "$work" "$@"
}
