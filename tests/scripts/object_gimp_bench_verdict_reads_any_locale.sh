#!/usr/bin/env bash
# object_gimp_bench.sh's verdict on GIMP logs as the plug-ins write them: in
# a German or French locale they print decimal commas, and a failed run's
# time reads -1,00 s there. A failed run fails the bench in every locale,
# and a good log passes in every locale.
# Usage: object_gimp_bench_verdict_reads_any_locale.sh SOURCE
set -u
verdict=$1/bench/object_gimp_bench_verdict.awk
status=0

# expect EXIT WHAT LOG-LINES...: the verdict's exit status on those lines.
expect() {
  local want=$1 what=$2 got
  shift 2
  printf '%s\n' "$@" | awk -f "$verdict" >/dev/null
  got=$?
  if [ "$got" -eq "$want" ]; then echo "ok   $what"; else echo "FAIL $what: exit $got, not $want"; status=1; fi
}

expect 0 "C locale, both runs at both sizes" \
  "vilo peak 445192 kB, 385.5 bytes per drawable pixel" "vilo peak 43600 kB, 37.7 bytes per drawable pixel" \
  "  1.0 MP (1155x866): vilo-plug-in 1.55 s, vilo-plug-in-object 0.30 s, ratio 0.19" \
  "vilo peak 385000 kB, 32.1 bytes per drawable pixel" "vilo peak 152000 kB, 12.7 bytes per drawable pixel" \
  " 12.0 MP (4000x3000): vilo-plug-in 5.43 s, vilo-plug-in-object 0.84 s, ratio 0.15"
expect 1 "C locale, the object run failed" \
  "  1.0 MP (1155x866): vilo-plug-in 1.59 s, vilo-plug-in-object -1.00 s, ratio -0.63" \
  " 12.0 MP (4000x3000): vilo-plug-in 5.41 s, vilo-plug-in-object -1.00 s, ratio -0.18"
expect 0 "German locale, both runs at both sizes" \
  "vilo peak 445192 kB, 386,1 bytes per drawable pixel" "vilo peak 43600 kB, 37,9 bytes per drawable pixel" \
  "  1,0 MP (1155x866): vilo-plug-in 1,46 s, vilo-plug-in-object 0,30 s, ratio 0,20" \
  " 12,0 MP (4000x3000): vilo-plug-in 3,67 s, vilo-plug-in-object 0,80 s, ratio 0,22"
expect 1 "German locale, the object run failed (GIMP's error line is German, no \"rror\")" \
  "  1,0 MP (1155x866): vilo-plug-in 1,25 s, vilo-plug-in-object -1,00 s, ratio -0,80" \
  " 12,0 MP (4000x3000): vilo-plug-in 4,45 s, vilo-plug-in-object -1,00 s, ratio -0,22"
expect 1 "German locale, the snake run failed" \
  "  1,0 MP (1155x866): vilo-plug-in -1,00 s, vilo-plug-in-object 0,30 s, ratio -0,30" \
  " 12,0 MP (4000x3000): vilo-plug-in 4,45 s, vilo-plug-in-object 0,80 s, ratio 0,18"
expect 1 "German locale, one size only" \
  "  1,0 MP (1155x866): vilo-plug-in 1,46 s, vilo-plug-in-object 0,30 s, ratio 0,20"
exit $status
