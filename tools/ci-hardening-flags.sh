#!/bin/sh
# The suite built as a Debian package builds it: dpkg-buildflags' compiler,
# preprocessor and linker flags (fortify, stack protector, relro) on top of
# -Werror, so a result that must be checked (write, chown, system...) is.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-hardened}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# CMake reads CXXFLAGS and LDFLAGS only: the preprocessor flags go with the
# compiler's, as debhelper passes them.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=None -DPMDC_WERROR=ON
cmake --build "$BUILD_DIR" -j "$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" --timeout 300
