#!/usr/bin/env bash
# The window presenter under Xvfb, on an adapter the harness fills: pixels
# against the harness's PNG at 1x, 2x and letterboxed, the key table, a
# redraw when the picture changes, and the window manager's close request.
#   presenter_test.sh HARNESS SEND_CLOSE SDL_BUILT
set -u
harness=$1
send_close=$2
SDL_BUILT=$3
. "$(dirname "$0")/xvfb_lib.sh"
start_xvfb

title="pmdc harness $$"
PMDC_DISPLAY=window "$harness" "$work/pic.png" "$title" >"$work/keys" 2>"$work/err" </dev/null &
pid=$!
child_pids+=("$pid")
wid=$(window_named "$title") || { echo "FAIL: no window appeared"; cat "$work/err"; exit 1; }
check "the window asks for text typed into it" wait_for 10 grep -qx "open text" "$work/keys"

capture_until 20 "$wid" "$work/1x.png" same_pixels "$work/pic.png"
check "window shows the adapter's pixels and colours" same_pixels "$work/1x.png" "$work/pic.png"

xdotool windowmove "$wid" 0 0 windowsize "$wid" 1280 960
convert "$work/pic.png" -sample 200% "$work/pic2x.png"
capture_until 20 "$wid" "$work/2x.png" same_pixels "$work/pic2x.png"
check "twice the size: each pixel a sharp 2x2 block" same_pixels "$work/2x.png" "$work/pic2x.png"

xdotool windowsize "$wid" 1000 800
centre_shows() {  # centre_shows FILE EXPECTED: the 640 x 480 middle of a 1000 x 800 window
  convert "$1" -crop 640x480+180+160 +repage "$work/odd-centre.png" && same_pixels "$work/odd-centre.png" "$2"
}
capture_until 20 "$wid" "$work/odd.png" centre_shows "$work/pic.png"
convert "$work/odd.png" -crop 640x480+180+160 +repage "$work/odd-centre.png"
check "an in-between size keeps whole-pixel scaling, centred" same_pixels "$work/odd-centre.png" "$work/pic.png"
# The harness's border is DAC entry 0, which it loads with (0, 63, 0).
check "the bars around it show the border colour" [ "$(pixel_at "$work/odd.png" 5 5)" = "0,255,0" ]

xdotool windowsize "$wid" 640 480
capture_until 20 "$wid" "$work/back.png" same_pixels "$work/pic.png"
xdotool windowfocus --sync "$wid"
xdotool key p P Down Delete Return Escape BackSpace Tab F1 F10 F11 F12 Up Left Right \
  Home End Prior Next Insert Caps_Lock p shift+s Caps_Lock ctrl+p space
xdotool type 'a.Dat'
expected="112 80 0 80 0 83 13 27 8 9 0 59 0 68 0 133 0 134 0 72 0 75 0 77 0 71 0 79 0 73 0 81 0 82 80 115 16 32 97 46 68 97 116"
count=$(echo "$expected" | wc -w)
codes() { sed -n '2,$p' "$work/keys" | head -n "$count" | tr '\n' ' ' | sed 's/ $//'; }
wait_for 10 sh -c "[ \$(sed -n '2,\$p' '$work/keys' | wc -l) -ge $count ]"
got=$(codes)
check "keys arrive as DOS codes (got: $got)" [ "$got" = "$expected" ]

xdotool key r
wait_for 5 grep -qx 114 "$work/keys"
capture_until 20 "$wid" "$work/redrawn.png" differing_pixels "$work/pic.png" 25600
ae=$(compare -metric AE "$work/redrawn.png" "$work/pic.png" null: 2>&1)
check "a changed picture is redrawn (40 rows of 640 changed: $ae)" [ "$ae" = "25600" ]

"$send_close" "$wid"
wait_for 5 grep -qx end "$work/keys"
check "a close request ends the keys" grep -qx end "$work/keys"
wait_for 5 sh -c "! kill -0 $pid 2>/dev/null"
wait "$pid"
check "and the harness ends normally" [ $? -eq 0 ]
finish
