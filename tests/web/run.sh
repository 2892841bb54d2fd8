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
# lines must be the same text, descriptions as well as motors.
"$native/web/pmdc_web_check" "$motors" > "$work/native.txt" &
native_check=$!
node "$web/web/pmdc_web_check.js" "$motors" > "$work/web.txt"
wait "$native_check"
/usr/bin/python3 "$here/compare_check.py" "$work/native.txt" "$work/web.txt"

/usr/bin/python3 "$here/browser_test.py" "$native/pmdc" "$web/pmdc.html" "$work"
