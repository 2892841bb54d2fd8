#!/bin/sh
# The suite built with clang++ and -Wall -Wextra -Werror, then every test run:
# the gcc build of CI misses the warnings only clang gives.
set -eu
cd "$(dirname "$0")/.."
. tools/clang-tools.sh
BUILD_DIR=${BUILD_DIR:-build-clang}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$CLANG_CXX" \
  -DPMDC_WERROR=ON
cmake --build "$BUILD_DIR" -j "$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 300
