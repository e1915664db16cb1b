#!/usr/bin/env bash
# Builds the GIMP 3 host inside the Debian 13 root (scripts/gimp3-root.sh,
# made first when missing) and runs its tests there with ctest: the core's
# unit tests and the end-to-end scenarios in a headless GIMP 3. The source
# tree is bind-mounted read-only; the build folder lives inside the root
# (see scripts/gimp3-run.sh for the variables that move them). The Clang and
# fuzz builds of the core are left to the 2.10 suite: they test no host.
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
jobs=$(nproc)
"$repo/scripts/gimp3-run.sh" "
  cmake -S \"\$VILO_SRC\" -B \"\$VILO_BUILD\" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVILO_HOST=gimp3 \
    -DVILO_BUILD_BENCH=OFF -DVILO_TEST_CLANG=OFF -DVILO_TEST_FUZZ=OFF >/dev/null
  cmake --build \"\$VILO_BUILD\" -j$jobs
  cd \"\$VILO_BUILD\"
  ctest -j$jobs --output-on-failure --timeout 600 </dev/null"
