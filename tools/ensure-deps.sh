#!/bin/sh
# Makes sure the Debian packages the build needs are there: installs the
# missing ones when run as root, otherwise names the command to run.
set -e
need="cmake g++ make pkg-config libgtest-dev libpng-dev"
case "${1:-}" in
  bench) need="$need libbenchmark-dev time" ;;
esac
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "pmdc: installing$missing" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q $missing >/dev/null
else
  echo "pmdc: missing packages; run: sudo apt-get install$missing" >&2
  exit 1
fi
