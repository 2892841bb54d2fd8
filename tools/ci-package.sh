#!/bin/sh
# Builds the Debian package from a copy of the tree (the tree itself stays
# clean), installs it, runs the installed program (--version, the example
# motor headless, a printout and a screenshot), checks the man page, removes
# the package again and runs lintian, which must report no error.
# Needs root (the package is installed) and debhelper, dpkg-dev, fakeroot,
# lintian and man-db besides the build dependencies.
set -eu
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
export DEBIAN_FRONTEND=noninteractive
# Waits for another package manager run instead of failing at once.
APT_LOCK="-o DPkg::Lock::Timeout=300"

fail() { echo "ci-package: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "run as root: the package is installed and removed"

version=$(sed -n 's/^project(pmdc VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -S Version)
[ -n "$version" ] || fail "no version in project() of CMakeLists.txt"
[ "$version" = "$changelog_version" ] ||
  fail "debian/changelog is at $changelog_version, project() at $version"
if dpkg-query -W -f='${Status}' pmdc 2>/dev/null | grep -q "installed"; then
  fail "a pmdc package is installed already; this check would replace and remove it"
fi

work=$(mktemp -d)
installed=false
cleanup() {
  if $installed; then apt-get remove -y -q --purge $APT_LOCK pmdc >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "ci-package: building pmdc $version in $work"
mkdir "$work/pmdc-$version"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$work/pmdc-$version"
else
  tar --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . |
    tar -xf - -C "$work/pmdc-$version"
fi
(cd "$work/pmdc-$version" && dpkg-buildpackage -us -uc -b -j"$JOBS") >"$work/build.log" 2>&1 ||
  {
    grep -B 2 -A 12 -E ': Failure$|\*\*\*Failed' "$work/build.log" | head -n 150
    tail -n 40 "$work/build.log"
    fail "dpkg-buildpackage failed"
  }
grep -E "tests passed|tests failed" "$work/build.log" || true
deb=$(ls "$work"/pmdc_"$version"_*.deb)
dpkg-deb -I "$deb" | sed -n 's/^ \(Depends\|Recommends\):/  \1:/p'

# Images that leave out documentation (path-exclude in /etc/dpkg/dpkg.cfg.d)
# still get this package's man page and example: they are what is checked.
apt-get install -y -q --no-install-recommends $APT_LOCK \
  -o Dpkg::Options::=--path-include=/usr/share/man/man1/pmdc.1.gz \
  -o Dpkg::Options::=--path-include='/usr/share/doc/pmdc/*' "$deb" >/dev/null
installed=true

pmdc=/usr/bin/pmdc
example=/usr/share/doc/pmdc/examples/demo.dat
first=$("$pmdc" --version | head -n 1)
[ "$first" = "pmdc $version" ] || fail "installed pmdc --version says '$first'"
"$pmdc" --version
readme=$("$pmdc" --help | sed -n 's/^Report bugs to the pmdc authors: see //p')
[ -f "$readme" ] || fail "pmdc --help names '$readme', which the package did not install"

out=$(cd "$work" && echo q | PMDC_DISPLAY=none "$pmdc" "$example") ||
  fail "the headless run of $example failed"
printf '%s\n' "$out" | grep -q "^P : Print graphics on your printer.$" ||
  fail "the headless run printed: $out"
(cd "$work" && echo p | PMDC_DISPLAY=none PMDC_PRINTER="$work/out.prn" \
  PMDC_SCREENSHOT="$work/chart.png" "$pmdc" "$example" >/dev/null) ||
  fail "the headless run with printout and screenshot failed"
[ "$(wc -c <"$work/out.prn")" -eq 38828 ] || fail "the printout is not one screen of 38828 bytes"
[ "$(head -c 8 "$work/chart.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the screenshot is not a PNG file"
echo "ci-package: headless run of $example: exit 0, printout and screenshot written"

manual=$(man -w pmdc) || fail "man -w pmdc finds no manual page"
echo "ci-package: man -w pmdc: $manual"
case "$manual" in /usr/share/man/man1/pmdc.1*) ;; *) fail "man -w pmdc: $manual" ;; esac

apt-get remove -y -q --purge $APT_LOCK pmdc >/dev/null
installed=false
[ ! -e "$pmdc" ] || fail "$pmdc is still there after the package was removed"
[ ! -e /usr/share/doc/pmdc ] || fail "/usr/share/doc/pmdc is still there after removal"
echo "ci-package: removed"

echo "ci-package: lintian"
status=0
lintian --fail-on error --display-level ">=warning" "$work"/pmdc_"$version"_*.changes \
  >"$work/lintian.log" 2>&1 || status=$?
grep -v "running with root privileges" "$work/lintian.log" || true
[ "$status" = 0 ] || fail "lintian reports errors (exit status $status)"
echo "ci-package: done"
