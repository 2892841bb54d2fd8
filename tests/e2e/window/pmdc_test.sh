#!/usr/bin/env bash
# The program in a real window under Xvfb, driven as a user would: the
# window against the PNG the program writes and against the chart palette,
# the command keys typed into the window, a file name typed at the save
# prompt, the window manager's close request, and no display at all.
#   pmdc_test.sh PMDC SEND_CLOSE SDL_BUILT SOURCE_DIR
set -u
pmdc=$1
send_close=$2
SDL_BUILT=$3
demo=$4/examples/demo.dat
. "$(dirname "$0")/xvfb_lib.sh"
start_xvfb

# start NAME [stdin text]: starts the program in $work/NAME with the
# window, its printer stream and screenshot there; sets $pid.
start() {
  local dir=$work/$1
  mkdir -p "$dir"
  (
    cd "$dir" || exit 99
    printf '%s' "${2:-}" >"$dir/stdin"
    PMDC_DISPLAY=${display:-window} PMDC_PRINTER="$dir/printer.prn" PMDC_SCREENSHOT="$dir/chart.png" \
      "$pmdc" "$demo" <"$dir/stdin" >"$dir/stdout" 2>"$dir/stderr" &
    echo $! >"$dir/pid"
    wait $!
    echo $? >"$dir/rc"
  ) &
  wait_for 5 test -s "$dir/pid"
  pid=$(cat "$dir/pid")
  child_pids+=("$pid")
}

# run NAME: start, then wait for the window and focus it; sets $wid.
run() {
  start "$@"
  # The title ends in the hint, or in a read-out and the hint where the
  # pointer happens to rest over the new window.
  wid=$(window_named "pmdc - $demo .*P print, S save, any other key ends") || {
    echo "   no window for $1:"
    cat "$work/$1/stderr"
    return 1
  }
  xdotool windowfocus --sync "$wid"
}

ended() {  # ended NAME: waits for the run to end; true when it did
  wait_for 10 test -s "$work/$1/rc"
}
rc_of() { cat "$work/$1/rc" 2>/dev/null; }

# Black, red, green, cyan, yellow and white of the chart palette, 6-bit
# intensities 0 and 63 scaled to 0 and 255.
want="0,0,0 0,255,0 0,255,255 255,0,0 255,255,0 255,255,255 "
colours_of() {
  convert "$1" -unique-colors -depth 8 txt:- |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | sort | tr '\n' ' '
}
# The chart is drawn whole before the first frame is pushed: once the
# window shows the chart's colours, it shows the chart.
shows_chart() { [ "$(colours_of "$1")" = "$want" ]; }

# 1. A key that is no command: the window and the PNG, then nothing done.
run escape || exit 1
capture_until 20 "$wid" "$work/escape/window.png" shows_chart
xdotool key Escape
ended escape
check "Escape ends the run with exit code 0" [ "$(rc_of escape)" = "0" ]
check "the window shows what the screenshot holds" same_pixels "$work/escape/window.png" "$work/escape/chart.png"
colours=$(colours_of "$work/escape/window.png")
check "its colours are the chart palette's (got: $colours)" [ "$colours" = "$want" ]
check "Escape neither prints nor saves" sh -c "! [ -s '$work/escape/printer.prn' ] && ! [ -e '$work/escape/Quenvali.Dat' ]"

# 2. The command keys, as typed into the window.
keys() {  # keys NAME KEY PRINTS SAVES
  run "$1" || return 1
  xdotool key "$2"
  if [ "$4" = yes ]; then
    # The save prompt drawn over the chart.
    capture_until 20 "$wid" "$work/$1/prompt.png" differs_from "$work/escape/window.png"
    xdotool key Return
  fi
  ended "$1"
  check "$2: exit code 0" [ "$(rc_of "$1")" = "0" ]
  if [ "$3" = yes ]; then
    check "$2 prints one screen (38828 bytes)" [ "$(stat -c %s "$work/$1/printer.prn" 2>/dev/null)" = "38828" ]
  else
    check "$2 prints nothing" sh -c "! [ -s '$work/$1/printer.prn' ]"
  fi
  if [ "$4" = yes ]; then
    check "$2 saves Quenvali.Dat" [ -s "$work/$1/Quenvali.Dat" ]
  else
    check "$2 saves nothing" sh -c "! [ -e '$work/$1/Quenvali.Dat' ]"
  fi
}
keys lower_p p yes no
keys upper_p shift+p yes no
keys down Down yes no
keys lower_s s no yes
keys delete Delete no yes
keys enter Return no no
keys space space no no

# 3. A name typed into the window at the save prompt, shown on the chart.
# A first run gives the picture with the whole name, as its screenshot
# (taken after the save) holds it; the second waits for that picture.
run typed_reference || exit 1
xdotool key Delete
xdotool type typed.dat
xdotool key Return
ended typed_reference
run typed || exit 1
xdotool key Delete
xdotool type typed.dat
typed_title="pmdc - $demo - Input data file name [Quenvali.Dat] : typed.dat"
check "the title says the prompt and the typed name in words" \
  wait_for 10 sh -c "[ \"\$(xdotool getwindowname '$wid')\" = '$typed_title' ]"
capture_until 20 "$wid" "$work/typed/window.png" same_pixels "$work/typed_reference/chart.png"
xdotool key Return
ended typed
check "typed name: exit code 0" [ "$(rc_of typed)" = "0" ]
check "the file typed into the window is written (5 lines, 125 bytes)" \
  [ "$(stat -c %s "$work/typed/typed.dat" 2>/dev/null)" = "125" ]
check "its first line is the supply voltage" [ "$(head -n1 "$work/typed/typed.dat")" = " 1.20000000000000E+0001"$'\r' ]
check "the window shows the prompt and the name as the screenshot does" \
  same_pixels "$work/typed/window.png" "$work/typed/chart.png"
# The name starts at x = 424, the cell after the 38-character prompt.
convert "$work/typed/window.png" -crop 72x8+424+5 +repage "$work/typed/name.png"
convert "$work/escape/window.png" -crop 72x8+424+5 +repage "$work/escape/name.png"
name_colours=$(convert "$work/typed/name.png" -unique-colors -depth 8 txt:- | grep -c '(255,255,255)')
check "the typed name is drawn after the prompt in white" [ "$name_colours" = "1" ]
check "where the plain chart has something else" sh -c "! compare -metric AE '$work/typed/name.png' '$work/escape/name.png' null: 2>/dev/null"

# 4. A key typed on the terminal side counts while the window is open.
start console_key p
ended console_key
check "a console key counts too: p prints" [ "$(stat -c %s "$work/console_key/printer.prn" 2>/dev/null)" = "38828" ]

# 5. The window manager's close button.
run closed || exit 1
"$send_close" "$wid"
ended closed
check "closing the window ends the run with exit code 0" [ "$(rc_of closed)" = "0" ]
check "and neither prints nor saves" sh -c "! [ -s '$work/closed/printer.prn' ] && ! [ -e '$work/closed/Quenvali.Dat' ]"

# 6. A termination signal ends a run whose console input has ended.
run signalled || exit 1
kill -TERM "$pid"
check "SIGTERM ends the run while the window waits" ended signalled
check "with a failure exit code ($(rc_of signalled))" [ "$(rc_of signalled)" != "0" ]
check "and closes the window" sh -c "! xdotool search --onlyvisible --name '^pmdc - ' >/dev/null 2>&1"

# 7. By default a window opens wherever a display server is reachable.
display=auto run auto || exit 1
xdotool key Escape
ended auto
check "PMDC_DISPLAY=auto opens the window too" [ "$(rc_of auto)" = "0" ]

# 8. The operating point under the pointer, in the window's title. Column
# 260 is 200 columns of 7.8 A / 520 right of the axis: 3 A, where the
# example motor runs at 1200 RPM with 17.686 In*Oz; column 70 is 0.15 A,
# below the no-load current.
title_is() { [ "$(xdotool getwindowname "$wid" 2>/dev/null)" = "$1" ]; }
# The keys' hint stays at the end of the title throughout.
hint="P print, S save, any other key ends"
plain="pmdc - $demo - $hint"
at3="pmdc - $demo | 3 A, 1200 RPM, 17.686 In*Oz (124.891 mN*m), 0.0210463 HP (15.6942 W), 43.5951 % - $hint"
run readout || exit 1
xdotool mousemove --window "$wid" 260 240
check "the pointer at 3 A puts that operating point in the title" wait_for 10 title_is "$at3"
import -window "$wid" "$work/readout/window.png"
xdotool mousemove --window "$wid" 70 240
check "below the no-load current the title is plain again" wait_for 10 title_is "$plain"
xdotool mousemove --window "$wid" 260 100
wait_for 10 title_is "$at3"
xdotool key Escape
ended readout
check "read-out run: exit code 0" [ "$(rc_of readout)" = "0" ]
# A key that ends the run at once races the window's own wake-up message;
# Xlib would report the lost race on standard error and end with code 1.
check "runs ended by a key say nothing on standard error ($(cat "$work"/{escape,auto,readout}/stderr | head -c 120))" \
  sh -c "! [ -s '$work/escape/stderr' ] && ! [ -s '$work/auto/stderr' ] && ! [ -s '$work/readout/stderr' ]"
check "the picture stays the chart the screenshot holds" \
  same_pixels "$work/readout/window.png" "$work/readout/chart.png"
check "and the screenshot is the plain run's" same_pixels "$work/readout/chart.png" "$work/escape/chart.png"

# 9. No display server: the window cannot open, graphics does not start.
mkdir -p "$work/nodisplay"
(cd "$work/nodisplay" && env -u DISPLAY -u WAYLAND_DISPLAY PMDC_DISPLAY=window \
  PMDC_PRINTER="$work/nodisplay/printer.prn" timeout 20 "$pmdc" "$demo" </dev/null >stdout 2>stderr)
check "no display: exit code 1" [ $? -eq 1 ]
check "and nothing on standard output beyond the instruction lines" \
  cmp -s "$work/nodisplay/stdout" "$work/escape/stdout"
check "one line on standard error says why ($(head -c 80 "$work/nodisplay/stderr"))" \
  [ "$(wc -l <"$work/nodisplay/stderr")" = "1" ]
finish
