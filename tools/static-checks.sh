#!/bin/sh
# The layer rule (tools/check-layers.sh), then clang-tidy (checks in
# .clang-tidy) and cppcheck over every source of the project listed in the
# compile database, and clang-format (.clang-format) over every C++ file of
# the tree; any finding fails the script.
# BUILD_DIR (default build) holds compile_commands.json; it is configured
# when missing.
set -eu
cd "$(dirname "$0")/.."
. tools/clang-tools.sh
ROOT=$(pwd)
# First the fast one: no include climbs a layer.
sh tools/check-layers.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
DB="$BUILD_DIR/compile_commands.json"
if [ ! -f "$DB" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
fi
# Generated sources (gtest discovery and the like) live in the build tree;
# only our own files are checked.
FILES=$(sed -n 's/^ *"file": "\(.*\)",*$/\1/p' "$DB" | grep "^$ROOT/" | grep -v "^$BUILD_DIR/" \
  | grep -v "^$ROOT/build" | sort -u)
[ -n "$FILES" ] || { echo "static-checks: no sources in $DB" >&2; exit 1; }

status=0
echo "static-checks: clang-tidy on $(echo "$FILES" | wc -l) files"
if ! echo "$FILES" | xargs -P "$JOBS" -n 4 "$CLANG_TIDY" -p "$BUILD_DIR" --quiet 2>/dev/null \
    >"$BUILD_DIR/clang-tidy.log"; then
  status=1
fi
grep -E 'warning:|error:' "$BUILD_DIR/clang-tidy.log" | sort -u || true

echo "static-checks: cppcheck"
# The compile database carries the include paths; system headers are not
# ours to check. cppcheck 2.10 takes `cond ? base_ref : derived_object` for
# a temporary (it is an lvalue of the base type, nothing dangles); the files
# where that form stands are named here, so the check stays on everywhere
# else.
CONDITIONAL_BASE_REF="host/screen/presenters.cpp tests/app/main_sequence_test.cpp"
set --
for f in $CONDITIONAL_BASE_REF; do
  for id in returnTempReference danglingTempReference danglingTemporaryLifetime; do
    set -- "$@" "--suppress=$id:$ROOT/$f"
  done
done
if ! cppcheck --project="$DB" --enable=warning,performance,portability --inline-suppr \
    --library=googletest --suppress=missingIncludeSystem --suppress="*:/usr/*" "$@" \
    --error-exitcode=1 -q -j "$JOBS" --std=c++20 -i"$BUILD_DIR" 2>"$BUILD_DIR/cppcheck.log"; then
  status=1
fi
cat "$BUILD_DIR/cppcheck.log"
echo "static-checks: $CLANG_FORMAT"
# Every C++ file of the tree, headers and tests included, not only those
# the build compiles; build trees are not ours.
if [ -d .git ] || [ -f .git ]; then
  SOURCES=$(git ls-files '*.cpp' '*.h')
else
  SOURCES=$(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if ! echo "$SOURCES" | xargs "$CLANG_FORMAT" --dry-run --Werror 2>"$BUILD_DIR/clang-format.log"; then
  status=1
  grep 'error:' "$BUILD_DIR/clang-format.log" | sed 's/:[0-9]*:[0-9]*: error:.*//' | sort -u \
    | sed 's/^/not formatted: /'
fi
[ "$status" = 0 ] && echo "static-checks: clean"
exit "$status"
