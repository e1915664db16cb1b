#!/usr/bin/env bash
# vilo_object_bench's "peak B/px" counts the run's input (float RGB, 12 B/px,
# and the start mask, 1 B/px) on top of "engine B/px" at every size. The
# second size must not measure from the first size's peak: that memory is
# freed by then, and the difference would leave out part of its own input.
# Usage: object_bench_peak_counts_its_input.sh BUILD
set -u
bench=$1/bench/vilo_object_bench
[ -x "$bench" ] || { echo "no $bench: build the benchmarks"; exit 77; }
out=$("$bench" --repeat 1 --threads 2) || { echo "FAIL: the bench failed"; echo "$out"; exit 1; }
echo "$out"
# Rows: SIZE MP THREADS BEST MEDIAN PEAK ENGINE. The figures have one
# decimal, so 12.9 allows for the rounding of both.
echo "$out" | awk '$2 == "MP" { rows++; input = $6 - $7
                    if (input < 12.9) { printf "FAIL %s MP: peak %s - engine %s = %.1f B/px, less than its input (13)\n", $1, $6, $7, input; bad = 1 } }
                  END { if (rows != 2) { print "FAIL: expected two sizes, saw " rows + 0; bad = 1 }
                        exit bad }'
