#!/bin/sh
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test under them; any sanitizer report aborts its test
# (-fno-sanitize-recover=all), so a report fails this script.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
CXX=${CXX:-g++}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$CXX" \
  -DPMDC_SANITIZE=ON -DPMDC_WERROR=ON
cmake --build "$BUILD_DIR" -j "$JOBS"
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 300 -E '^window_' || status=1
# The window tests run a real SDL2 window under Xvfb. SDL loads the X11 and
# D-Bus client libraries at run time and unloads them again; the few hundred
# bytes those libraries keep until exit are reported from an unloaded module,
# which no suppression can name. So these tests run with the leak check off;
# every other ASan and UBSan check stays on.
echo "ci-sanitize: window tests with detect_leaks=0 (leaks of SDL's run-time loaded libraries)"
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300 -R '^window_' || status=1
exit "$status"
