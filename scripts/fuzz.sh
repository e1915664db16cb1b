#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with Clang, AddressSanitizer
# and UndefinedBehaviorSanitizer in a folder of their own, then runs each
# for the given seconds (default 60), starting from its corpus in
# tests/fuzz/corpus/<target>/. What a run finds is written to the build
# folder: new inputs to corpus/<target>/, a failing input to
# artifacts/<target>/, and the script fails.
#
#   scripts/fuzz.sh [seconds] [build folder]     (default build-fuzz/)
#   VILO_FUZZ_MERGE=1 scripts/fuzz.sh 300         also renews the repository's
#       corpus from what the run found: minimised (-merge=1, the fewest inputs
#       that keep all coverage), then the largest few of those, merged again.
#       The repository keeps a handful of seeds that reach the deep paths;
#       the full corpus stays in the build folder.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build-fuzz}
# libFuzzer reads anything but a number as 0, which means no limit at all.
case $seconds in
  '' | *[!0-9]* | 0) echo "usage: fuzz.sh [seconds, 1 or more] [build folder]" >&2; exit 2 ;;
esac
targets=(stroke_fuzzer resample_fuzzer engine_fuzzer object_fuzzer max_flow_fuzzer)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVILO_FUZZ=ON -DVILO_BUILD_PLUGIN=OFF -DVILO_BUILD_TESTS=OFF -DVILO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
for target in "${targets[@]}"; do
  seeds=$root/tests/fuzz/corpus/$target
  found=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$seeds" "$found" "$artifacts"
  echo "== $target for ${seconds}s"
  # -timeout: one input taking this long is a hang; the engine target caps
  # its iteration counts so that no valid input comes near it.
  "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=2048 -print_final_stats=1 -artifact_prefix="$artifacts/" "$found" "$seeds" \
    2>"$build/$target.log" || { tail -n 60 "$build/$target.log"; exit 1; }
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)" "$build/$target.log" || true
  if [ "${VILO_FUZZ_MERGE:-0}" = 1 ]; then
    merged=$(mktemp -d)
    largest=$(mktemp -d)
    "$build/tests/fuzz/$target" -merge=1 -max_len=2048 "$merged" "$seeds" "$found" \
      2>>"$build/$target.log"
    ls -S "$merged" | head -n "${VILO_FUZZ_SEEDS:-8}" | while read -r name; do
      cp "$merged/$name" "$largest/"
    done
    rm -f "$seeds"/*
    "$build/tests/fuzz/$target" -merge=1 -max_len=2048 "$seeds" "$largest" \
      2>>"$build/$target.log"
    rm -rf "$merged" "$largest"
    echo "$target corpus: $(ls "$seeds" | wc -l) inputs"
  fi
done
echo "fuzzing: ${#targets[@]} targets ran ${seconds}s each without a fault"
