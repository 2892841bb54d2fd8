#!/bin/sh
# The web page's tests: the page's core under node against the native build
# (every number to the last bit, every chart's pixels), then the page itself
# in headless Chromium against the native program.
# Usage: tests/web/run.sh NATIVE_BUILD WEB_BUILD [MOTORS]
set -eu
native=$(cd "$1" && pwd)
web=$(cd "$2" && pwd)
motors=${3:-3000}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same generated motors through both builds of the check tool: the
# lines must be the same text.
"$native/web/pmdc_web_check" "$motors" > "$work/native.txt" &
native_check=$!
node "$web/web/pmdc_web_check.js" "$motors" > "$work/web.txt"
wait "$native_check"
drawn=$(grep -c ' chart ' "$work/native.txt" || true)
described=$(grep -c '^[0-9]*d ' "$work/native.txt" || true)
if cmp -s "$work/native.txt" "$work/web.txt"; then
  echo "web: $motors motors, $described of them also as descriptions ($drawn charts), the same to the last bit and pixel under node"
else
  echo "web: the browser build differs from the native one:" >&2
  diff "$work/native.txt" "$work/web.txt" | head -20 >&2
  exit 1
fi

/usr/bin/python3 "$here/browser_test.py" "$native/pmdc" "$web/pmdc.html" "$work"
