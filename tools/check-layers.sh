#!/bin/sh
# The layer rule, checked from the sources alone: every #include "..." of a
# product file must stay in its own folder or name a folder that folder may
# use, and nothing above platform/ includes a host library's headers. The
# table below is the layer rule; the libraries' link lines in CMake follow
# it. Prints each include that climbs; fails when there is one.
set -eu
cd "$(dirname "$0")/.."

# unit: a folder, a platform/ part, or a header at the top of platform/.
may_use() {
  case "$1" in
    app) echo "motor chart hardcopy raster platform/*" ;;
    chart) echo "motor raster platform/bgi platform/vga platform/program_stop.h" ;;
    hardcopy) echo "platform/bgi platform/printer platform/vga" ;;
    motor) echo "platform/files" ;;
    raster) echo "platform/vga" ;;
    platform/machine.h) echo "platform/bgi platform/console platform/printer platform/screen platform/vga" ;;
    platform/signals) echo "platform/program_stop.h" ;;
    platform/files) echo "platform/signals platform/program_stop.h" ;;
    platform/console) echo "platform/signals platform/program_stop.h" ;;
    platform/screen) echo "platform/vga platform/console platform/png platform/signals platform/run_time_library.h platform/shown_text.h" ;;
    platform/bgi) echo "platform/vga" ;;
    platform/png) echo "platform/vga platform/files" ;;
    platform/printer) echo "platform/files platform/signals platform/program_stop.h platform/png platform/run_time_library.h platform/shown_text.h" ;;
    *) echo "" ;;
  esac
}

unit_of() {
  case "$1" in
    platform/*/*) echo "$1" | cut -d/ -f1-2 ;;
    platform/*) echo "$1" ;;
    */*) echo "$1" | cut -d/ -f1 ;;
    *) echo "" ;;
  esac
}

allowed() {  # allowed FROM TO
  [ "$1" = "$2" ] && return 0
  for pattern in $(may_use "$1"); do
    # shellcheck disable=SC2254
    case "$2" in $pattern) return 0 ;; esac
  done
  return 1
}

status=0
files=$(find app chart hardcopy motor raster platform -name '*.h' -o -name '*.cpp' | sort)
for file in $files; do
  from=$(unit_of "$file")
  for included in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file"); do
    to=$(unit_of "$included")
    [ -n "$to" ] || continue
    if ! allowed "$from" "$to"; then
      echo "layers: $file includes $included: $from may not use $to" >&2
      status=1
    fi
  done
  case "$from" in
    platform/*) ;;
    *)
      if grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(SDL|png\.h|pngconf\.h|cairo|chafa|termios\.h|sys/ioctl\.h|X11/|wayland)' \
          "$file" >/dev/null; then
        echo "layers: $file includes a host library header above platform/" >&2
        status=1
      fi
      ;;
  esac
done
[ "$status" = 0 ] && echo "layers: every include goes down"
exit "$status"
