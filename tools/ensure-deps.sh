#!/bin/sh
# Makes sure what the build needs is there. On Debian and its derivatives the
# missing packages are installed when run as root, otherwise the command to
# run is named; elsewhere the tools and libraries are looked for directly
# (commands, pkg-config) and what is missing is named.
# Usage: tools/ensure-deps.sh [run|test|bench|web|web-test]   (default test)
# web: the browser page (emscripten and its node); web-test: its tests in
# headless Chromium as well.
# PMDC_WITH_SDL=OFF leaves out SDL2 (the window).
set -e
need="cmake g++ make pkg-config libdeflate-dev libcairo2-dev libtomlplusplus-dev"
[ "${PMDC_WITH_SDL:-AUTO}" = OFF ] || need="$need libsdl2-dev"
case "${1:-test}" in
  web) need="cmake make emscripten libtomlplusplus-dev" ;;
  web-test) need="cmake g++ make emscripten libtomlplusplus-dev chromium chromium-driver python3-selenium" ;;
  run) ;;
  test) need="$need libgtest-dev libpng-dev zlib1g-dev poppler-utils cups cups-client cups-bsd cups-filters" ;;
  bench) need="$need libbenchmark-dev time" ;;
  *) echo "usage: tools/ensure-deps.sh [run|test|bench|web|web-test]" >&2; exit 2 ;;
esac

# present PACKAGE: the tool or library is usable, however it was installed.
present() {
  case "$1" in
    g++) command -v "${CXX:-g++}" >/dev/null 2>&1 ;;
    pkg-config) command -v pkg-config >/dev/null 2>&1 ;;
    libpng-dev) pkg-config --exists libpng 2>/dev/null ;;
    zlib1g-dev) pkg-config --exists zlib 2>/dev/null ;;
    libdeflate-dev) pkg-config --exists libdeflate 2>/dev/null ;;
    libsdl2-dev) pkg-config --exists sdl2 2>/dev/null ;;
    libcairo2-dev) pkg-config --exists cairo 2>/dev/null ;;
    libtomlplusplus-dev) [ -f /usr/include/toml++/toml.h ] ;;
    poppler-utils) command -v pdftoppm >/dev/null 2>&1 ;;
    cups) command -v cupsd >/dev/null 2>&1 || [ -x /usr/sbin/cupsd ] ;;
    cups-client) command -v lp >/dev/null 2>&1 ;;
    cups-bsd) command -v lpr >/dev/null 2>&1 ;;
    cups-filters) [ -f /usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd ] ;;
    libgtest-dev) pkg-config --exists gtest 2>/dev/null || [ -f /usr/include/gtest/gtest.h ] ;;
    libbenchmark-dev) pkg-config --exists benchmark 2>/dev/null ;;
    time) [ -x /usr/bin/time ] ;;
    emscripten) command -v emcc >/dev/null 2>&1 && command -v node >/dev/null 2>&1 ;;
    chromium-driver) command -v chromedriver >/dev/null 2>&1 ;;
    python3-selenium) /usr/bin/python3 -c "import selenium" 2>/dev/null ;;
    *) command -v "$1" >/dev/null 2>&1 ;;
  esac
}

# What to look for where the Debian package names mean nothing.
described() {
  case "$1" in
    g++) echo "a C++20 compiler (${CXX:-g++})" ;;
    libpng-dev) echo "libpng headers (pkg-config libpng), for the tests" ;;
    zlib1g-dev) echo "zlib headers (pkg-config zlib), for the tests" ;;
    libdeflate-dev) echo "libdeflate headers (pkg-config libdeflate)" ;;
    libsdl2-dev) echo "SDL2 headers (pkg-config sdl2; make WITH_SDL=OFF builds without the window)" ;;
    libgtest-dev) echo "GoogleTest (pkg-config gtest)" ;;
    libtomlplusplus-dev) echo "toml++ 3 headers (toml++/toml.h)" ;;
    libbenchmark-dev) echo "Google Benchmark (pkg-config benchmark)" ;;
    time) echo "GNU time (/usr/bin/time)" ;;
    emscripten) echo "Emscripten (emcc) and node" ;;
    chromium-driver) echo "ChromeDriver for Chromium (chromedriver)" ;;
    python3-selenium) echo "Selenium for Python 3" ;;
    *) echo "$1" ;;
  esac
}

has_dpkg=false
command -v dpkg-query >/dev/null 2>&1 && has_dpkg=true
missing=""
for p in $need; do
  present "$p" && continue
  if $has_dpkg && dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    continue
  fi
  missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if ! $has_dpkg; then
  echo "pmdc: missing, install these with your system's package manager:" >&2
  for p in $missing; do echo "  $(described "$p")" >&2; done
  exit 1
fi
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "pmdc: installing$missing" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q $missing >/dev/null
else
  echo "pmdc: missing packages; run: sudo apt-get install$missing" >&2
  exit 1
fi
