#!/bin/sh
# cmake --install into a DESTDIR, the installed program run from there, and
# tools/uninstall.sh taking back exactly what was installed.
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION BINDIR MANDIR DOCDIR
# (the directories absolute, as the build was configured)
set -eu
build=$1 source=$2 version=$3 bindir=$4 mandir=$5 docdir=$6
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

# Files of others in the same folders, which the uninstall must leave.
others="$bindir/other $mandir/man1/other.1 ${docdir%/pmdc}/other/README"
for f in $others; do
  mkdir -p "$(dirname "$dest$f")"
  touch "$dest$f"
done

DESTDIR=$dest cmake --install "$build" >/dev/null
pmdc=$dest$bindir/pmdc
[ -x "$pmdc" ] || fail "no program at $bindir/pmdc"
[ "$("$pmdc" --version | head -n 1)" = "pmdc $version" ] || fail "--version: $("$pmdc" --version)"
head -n 2 "$dest$mandir/man1/pmdc.1" | grep -q "^\.TH PMDC 1 .*\"pmdc $version\"" ||
  fail "the man page's .TH line does not carry $version"
grep -q "$docdir/examples/demo.dat" "$dest$mandir/man1/pmdc.1" ||
  fail "the man page's examples do not name $docdir/examples/demo.dat"
cmp -s "$source/examples/demo.dat" "$dest$docdir/examples/demo.dat" || fail "example motor"
readme=$("$pmdc" --help | sed -n 's/^Report bugs to the pmdc authors: see //p')
[ "$readme" = "$docdir/README.md" ] || fail "--help names '$readme', not $docdir/README.md"
cmp -s "$source/README.md" "$dest$readme" || fail "README.md is not installed where --help says"

cd "$dest"
out=$(echo q | PMDC_DISPLAY=none "$pmdc" "$dest$docdir/examples/demo.dat") ||
  fail "the installed example's headless run failed"
[ "$(printf '%s\n' "$out" | head -n 1)" = "P : Print graphics on your printer." ] ||
  fail "the installed example's run printed: $out"
# A printout through cairo: a statically linked program hands it to the
# companion it finds beside it where it was installed.
echo p | PMDC_DISPLAY=none PMDC_PRINTER="$dest/chart.pdf" "$pmdc" "$dest$docdir/examples/demo.dat" \
  >/dev/null || fail "the installed program's PDF printout failed"
[ "$(head -c 5 "$dest/chart.pdf")" = "%PDF-" ] || fail "the installed program wrote no PDF"
rm -f "$dest/chart.pdf"

DESTDIR=$dest sh "$source/tools/uninstall.sh" "$build" >/dev/null
left=$(find "$dest" -type f | sed "s|^$dest||" | sort | tr '\n' ' ')
expected=$(for f in $others; do echo "$f"; done | sort | tr '\n' ' ')
[ "$left" = "$expected" ] || fail "after uninstall: $left (expected $expected)"
[ ! -e "$dest$docdir" ] || fail "$docdir is left after uninstall"
[ -z "$(find "$dest" -type d -path '*/libexec/pmdc')" ] || fail "libexec/pmdc is left after uninstall"
