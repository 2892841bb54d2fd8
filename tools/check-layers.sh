#!/bin/sh
# The layer rule, the one statement of it: every #include "..." of a product
# file stays in its own room or names a room that room may use, and only the
# host includes the host's own headers (terminals, files, SDL, cairo, PNG).
# The libraries' link lines in CMake follow this table. Prints each include
# that climbs; fails when there is one.
set -eu
cd "$(dirname "$0")/.."

# The rooms, from the top down. A room is a folder, or a part of pc/ or
# host/; host/*.h (how a run stops, the run-time loader) are the host's
# shared headers. common/ (a step's result, outside text in a message) is
# pure and below every room.
may_use() {
  case "$1" in
    app) echo "web chart printout formats motor pc/* host/*" ;;
    web) echo "formats motor chart pc/vga pc/bgi pc/raster" ;;
    printout) echo "pc/vga pc/bgi host/printer host/png host/run_time_library.h" ;;
    chart) echo "motor pc/vga pc/bgi pc/raster" ;;
    formats) echo "motor" ;;
    motor) echo "" ;;
    host/printer) echo "host/files host/signals host/program_stop.h host/run_time_library.h" ;;
    host/screen) echo "pc/vga host/console host/png host/signals host/run_time_library.h" ;;
    host/png) echo "pc/vga host/files" ;;
    host/console) echo "host/signals host/program_stop.h" ;;
    host/files) echo "host/signals host/program_stop.h" ;;
    host/signals) echo "host/program_stop.h" ;;
    pc/raster) echo "pc/vga" ;;
    pc/bgi) echo "pc/vga" ;;
    pc/vga) echo "" ;;
    *) echo "" ;;
  esac
}

unit_of() {
  case "$1" in
    pc/*/* | host/*/*) echo "$1" | cut -d/ -f1-2 ;;
    host/*) echo "$1" ;;
    */*) echo "$1" | cut -d/ -f1 ;;
    *) echo "" ;;
  esac
}

allowed() {  # allowed FROM TO
  [ "$1" = "$2" ] && return 0
  case "$2" in common) [ "$1" = common ] || return 0 ;; esac
  for pattern in $(may_use "$1"); do
    # shellcheck disable=SC2254
    case "$2" in $pattern) return 0 ;; esac
  done
  return 1
}

HOST_HEADERS='^[[:space:]]*#[[:space:]]*include[[:space:]]*<(SDL|png\.h|pngconf\.h|libdeflate|cairo|chafa|termios\.h|sys/|unistd\.h|fcntl\.h|poll\.h|signal\.h|dlfcn\.h|linux/|X11/|wayland)'

status=0
rooms="app web printout chart formats motor pc host common"
files=$(for room in $rooms; do [ -d "$room" ] && find "$room" -name '*.h' -o -name '*.cpp'; done | sort)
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
    host/* | app) ;;
    *)
      if grep -nE "$HOST_HEADERS" "$file" >/dev/null; then
        echo "layers: $file includes a host header outside host/" >&2
        status=1
      fi
      ;;
  esac
done
[ "$status" = 0 ] && echo "layers: every include goes down"
exit "$status"
