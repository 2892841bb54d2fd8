#!/bin/sh
# Builds the libFuzzer targets with clang (the libraries instrumented for
# coverage, everything under ASan and UBSan) and runs each one for a bounded
# time. Usage: tools/ci-fuzz.sh [seconds per target, default 60]
set -eu
cd "$(dirname "$0")/.."
. tools/clang-tools.sh
SECONDS_PER_TARGET=${1:-${FUZZ_SECONDS:-60}}
BUILD_DIR=${BUILD_DIR:-build-fuzz}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$CLANG_CXX" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DPMDC_SANITIZE=ON -DPMDC_WERROR=ON \
  -DPMDC_BUILD_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build "$BUILD_DIR" -j "$JOBS" --target pmdc_fuzz_all
sh fuzz/run.sh "$BUILD_DIR/fuzz" "$SECONDS_PER_TARGET"
