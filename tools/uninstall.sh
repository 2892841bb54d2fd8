#!/bin/sh
# Removes what `cmake --install` wrote, as its install_manifest.txt lists it,
# under DESTDIR when that is set (the manifest holds the paths without it),
# and then the program's own documentation and companion folders when they
# are left empty.
# Usage: DESTDIR=... tools/uninstall.sh BUILD_DIR
set -eu
manifest=${1:?usage: tools/uninstall.sh BUILD_DIR}/install_manifest.txt
root=${DESTDIR:-}
if [ ! -f "$manifest" ]; then
  echo "pmdc: $manifest is missing: nothing was installed from this build" >&2
  exit 1
fi
# The last path has no line end after it.
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  if [ -e "$root$file" ] || [ -L "$root$file" ]; then
    echo "-- Removing: $root$file"
    rm -f -- "$root$file"
  fi
done <"$manifest"
while IFS= read -r file || [ -n "$file" ]; do
  dir=$root$(dirname -- "$file")
  case "$dir" in
    */doc/pmdc/examples) rmdir -- "$dir" "${dir%/examples}" 2>/dev/null || true ;;
    */doc/pmdc | */libexec/pmdc) rmdir -- "$dir" 2>/dev/null || true ;;
  esac
done <"$manifest"
