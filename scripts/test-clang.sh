#!/usr/bin/env bash
# Builds the core and its unit tests with Clang in a folder of their own
# (default build-clang/, or the first argument) and runs them: the core has
# to stay portable C++17 across compilers, its vector kernel included, and
# give the same bits with either.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-clang}
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVILO_BUILD_PLUGIN=OFF -DVILO_BUILD_BENCH=OFF -DVILO_TEST_CLANG=OFF -DVILO_TEST_FUZZ=OFF \
  >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest -L unit -j"$(nproc)" --output-on-failure </dev/null
