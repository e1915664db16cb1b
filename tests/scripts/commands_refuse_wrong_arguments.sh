#!/usr/bin/env bash
# The commands the READMEs give developers stop with a message and a failing
# status on a wrong argument (a mistyped option, a missing file, a bad
# number), instead of running with something else, printing figures that
# look measured, crashing or never ending. Each row also runs the command
# as documented where that is cheap, so a check that refuses too much shows.
# Usage: commands_refuse_wrong_arguments.sh SOURCE BUILD
set -u
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
status=0

# refuses_saying WHAT PATTERN COMMAND...: refuses, with a line matching PATTERN.
refuses_saying() {
  local what=$1 pattern=$2
  shift 2
  refuses "$what" "$@"
  grep -qE "$pattern" "$scratch/out" || { echo "FAIL $what: no line matches $pattern"; status=1; }
}

# refuses WHAT COMMAND...: a status of 1-123 (not success, not a signal or
# the guard's timeout) with a message and no Python traceback.
refuses() {
  local what=$1 code
  shift
  timeout 120 "$@" >"$scratch/out" 2>&1 </dev/null
  code=$?
  if [ "$code" -ge 1 ] && [ "$code" -le 123 ] && [ -s "$scratch/out" ] &&
     ! grep -q Traceback "$scratch/out"; then
    echo "ok   $what: status $code, $(head -n 1 "$scratch/out")"
  else
    echo "FAIL $what: status $code"
    sed 's/^/       /' "$scratch/out" | head -n 20
    status=1
  fi
}

# runs WHAT PATTERN COMMAND...: succeeds and prints a line matching PATTERN.
runs() {
  local what=$1 pattern=$2 code
  shift 2
  timeout 120 "$@" >"$scratch/out" 2>&1 </dev/null
  code=$?
  if [ "$code" -eq 0 ] && grep -qE "$pattern" "$scratch/out"; then
    echo "ok   $what"
  else
    echo "FAIL $what: status $code"
    sed 's/^/       /' "$scratch/out" | head -n 20
    status=1
  fi
}

# A small scene: a dark disc on a light ground, its true mask, a loose start
# and a mask of another size.
python3 - "$scratch" <<'PY'
import sys
folder = sys.argv[1]
w, h = 64, 48
def write(name, magic, pixels, width=w):
    open("%s/%s" % (folder, name), "wb").write(b"%s\n%d %d\n255\n" % (magic, width, len(pixels) // width) + bytes(b for p in pixels for b in p))
disc = [((x - 32) ** 2 + (y - 24) ** 2 <= 14 ** 2) for y in range(h) for x in range(w)]
loose = [((x - 32) ** 2 + (y - 24) ** 2 <= 20 ** 2) for y in range(h) for x in range(w)]
write("image.ppm", b"P6", [(40, 40, 40) if d else (220, 220, 220) for d in disc])
write("truth.pgm", b"P5", [(255,) if d else (0,) for d in disc])
write("start.pgm", b"P5", [(255,) if d else (0,) for d in loose])
write("small.pgm", b"P5", [(0,)] * (32 * 24), width=32)
PY
s=$scratch
# A stand-in for a built plug-in, for the scripts that only install or check it.
mkdir -p "$s/built" "$s/home"
printf '#!/bin/sh\n' >"$s/built/vilo"
chmod +x "$s/built/vilo"

cli=$build/bench/vilo_object_cli
if [ -x "$cli" ]; then
  runs "object runner as documented" '^iou [01]\.[0-9]+ ms ' \
    "$cli" "$s/image.ppm" "$s/start.pgm" "$s/out.pgm" --stages 1 --truth "$s/truth.pgm"
  refuses "object runner, truth missing" "$cli" "$s/image.ppm" "$s/start.pgm" "$s/out.pgm" \
    --truth "$s/absent.pgm"
  refuses "object runner, truth of another size" "$cli" "$s/image.ppm" "$s/start.pgm" \
    "$s/out.pgm" --truth "$s/small.pgm"
  refuses "object runner, mistyped option" "$cli" "$s/image.ppm" "$s/start.pgm" "$s/out.pgm" \
    --thread 2
  refuses "object runner, option without a value" "$cli" "$s/image.ppm" "$s/start.pgm" \
    "$s/out.pgm" --threads
  refuses "object runner, thread count not a number" "$cli" "$s/image.ppm" "$s/start.pgm" \
    "$s/out.pgm" --threads two
else
  echo "skipped: $cli is not built"
fi

bench=$build/bench/vilo_object_bench
if [ -x "$bench" ]; then
  refuses "object bench, no repeat" "$bench" --repeat 0
  refuses "object bench, mistyped option" "$bench" --thread 2
  refuses "object bench, thread count not a number" "$bench" --threads two
  refuses "object bench, option without a value" "$bench" --threads
else
  echo "skipped: $bench is not built"
fi

# The edge map and field bench, on one small size so the rows that run cost
# nothing; every wrong value is refused before a child starts.
field_bench=$build/bench/vilo_bench
if [ -x "$field_bench" ]; then
  small=(--sizes 32x32 --repeat 1)
  runs "field bench as documented" '^32x32 +fast t2 ' "$field_bench" "${small[@]}" --threads 1,2
  while IFS='|' read -r what option value; do
    refuses "field bench, $what" "$field_bench" "${small[@]}" "$option" $value
  done <<'ROWS'
option without a value|--threads|
thread count not a number|--threads|two
thread count with a trailing letter|--threads|2x
no threads|--threads|0
negative thread count|--threads|1,-2
size without a height|--sizes|64
empty size|--sizes|0x0
negative iterations|--iterations|-1
smoothing weight not a number|--mu|nan
no repeat|--repeat|0
mistyped option|--thread|2
ROWS
else
  echo "skipped: $field_bench is not built"
fi

# Refused before anything is built, so these rows cost nothing.
refuses "fuzzing, seconds not a number" "$source/scripts/fuzz.sh" ten "$s/fuzz"
refuses "fuzzing, no seconds" "$source/scripts/fuzz.sh" 0 "$s/fuzz"
# The accuracy scorer on one case made of the scene above, with GrabCut's
# table written after it (so it is not run again) and no GIMP column.
# The scorer needs numpy, which the GIMP 3 root does not have.
if /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
  bench=$s/bench-data
  mkdir -p "$bench/cases/disc"
  cp "$s/image.ppm" "$s/truth.pgm" "$bench/cases/disc/"
  for start in grown ellipse box; do cp "$s/start.pgm" "$bench/cases/disc/start_$start.pgm"; done
  printf 'case\tstart\tgrabcut\tstart\ndisc\tgrown\t1\t0.5\ndisc\tellipse\t1\t0.5\ndisc\tbox\t1\t0.5\n' \
    >"$bench/grabcut.tsv"
  score=(/usr/bin/python3 "$source/bench/accuracy/score.py" --root "$bench")
  runs "accuracy scorer as documented" '^mean, all ' "${score[@]}" --markdown "$s/results.md"
  refuses "accuracy scorer, table into a missing folder" "${score[@]}" --markdown "$s/absent/results.md"
  refuses_saying "accuracy scorer, unknown case" 'no case named typo' "${score[@]}" --only typo
  refuses_saying "accuracy scorer, one case unknown" 'no case named typo' "${score[@]}" --only disc,typo
else
  echo "skipped: the accuracy scorer needs numpy"
fi

if [ -x "$cli" ]; then
  cases=(/usr/bin/python3 "$source/bench/object_cases.py")
  runs "object runner over the cases as documented" '^mean ' \
    "${cases[@]}" "$cli" "$bench/cases" "$bench/grabcut.tsv"
  refuses "object runner over the cases, no arguments" "${cases[@]}"
  refuses "object runner over the cases, folder missing" \
    "${cases[@]}" "$cli" "$s/absent" "$bench/grabcut.tsv"
  refuses "object runner over the cases, runs fail" \
    "${cases[@]}" "$cli" "$bench/cases" "$bench/grabcut.tsv" --threads none
fi

# The host comparisons need GIMP 3: without its root, or without the 2.10
# plug-in, they stop before starting either GIMP, and say why.
for compare in compare object_compare; do
  runs "$compare.sh, usage" '^usage: ' \
    env VILO_GIMP3_ROOT="$s/absent" "$source/bench/hosts/$compare.sh" --help
  refuses_saying "$compare.sh, no GIMP 3 root" 'no GIMP 3 root' \
    env VILO_GIMP3_ROOT="$s/absent" "$source/bench/hosts/$compare.sh" "$s/built/vilo"
  refuses_saying "$compare.sh, no 2.10 plug-in" 'no GIMP 2.10 plug-in' \
    env VILO_GIMP3_ROOT="$s/absent" "$source/bench/hosts/$compare.sh" "$s/absent/vilo"
done

refuses "GIMP bench, photo missing" "$source/bench/object_gimp_bench.sh" "$s/absent.png"

# A mistyped --system installs nowhere, the user's folder included.
installer=(env HOME="$s/home" XDG_CONFIG_HOME="$s/home/.config" VILO_BUILD_DIR="$s/built")
refuses "plug-in install, mistyped option" "${installer[@]}" "$source/scripts/install-plugin.sh" --sytem
[ ! -e "$s/home/.config/GIMP" ] || { echo "FAIL the mistyped install wrote into the profile"; status=1; }
runs "plug-in install as documented" "^installed $s/home/.config/GIMP/2.10/plug-ins/vilo/vilo\$" \
  "${installer[@]}" "$source/scripts/install-plugin.sh"
exit $status
