#!/usr/bin/env bash
# The terminal preview of the program in tmux, as a user sees it: the chart
# in character cells with its numbers as text and the keys' hint while the
# key is awaited, at several sizes; P, S with a typed name, Ctrl-C and
# SIGTERM; the word after the command; the terminal exactly as before after
# every way out.
#   terminal_test.sh PMDC SOURCE_DIR
set -u
pmdc=$1
demo=$2/examples/demo.dat
. "$(dirname "$0")/../../support/checks.sh"
command -v tmux >/dev/null 2>&1 || skip "tmux is missing (apt-get install tmux)"
work=$(mktemp -d)
# A tmux server of our own: runs side by side must not share one.
export TMUX_TMPDIR=$work
unset TMUX
tm() { tmux -L pmdc-test -f /dev/null "$@"; }
session="pmdc-test-$$"
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# A session that outlives the runs': killing the last session ends the
# server, and a run started while it went away found no server.
tm new-session -d -s keeper "sleep 3600"
pane() { tm capture-pane -t "$session" -p "$@"; }
pane_has() { pane | grep -qF -- "$1"; }
last_line_is() { [ "$(pane | tail -n1 | sed 's/ *$//')" = "$1" ]; }

hint="P print, S save, any other key ends"
prompt="Input data file name [Quenvali.Dat] : "

# start NAME COLUMNS ROWS [ENV...]: the program in a fresh tmux session in
# $work/NAME, stty -a saved before and after it. A run ended by Ctrl-C ends
# by SIGINT, which ends the shell around it too unless that shell traps it.
start() {
  local name=$1 columns=$2 rows=$3
  shift 3
  local dir=$work/$name
  mkdir -p "$dir"
  tm kill-session -t "$session" 2>/dev/null
  tm new-session -d -s "$session" -x "$columns" -y "$rows" \
    "trap : INT; cd '$dir' && stty -a >stty.before; env -u DISPLAY -u WAYLAND_DISPLAY PMDC_DISPLAY=terminal \
     PMDC_PRINTER='$dir/printer.prn' $* '$pmdc' '$demo'; echo \$? >rc; stty -a >stty.after; \
     echo finished; sleep 60"
  wait_for 10 pane_has "$hint"
  key_awaited
}
# The program reads keys in raw mode: a key sent before then is read as
# part of a line.
key_awaited() {
  local tty
  tty=$(tm display -p -t "$session" '#{pane_tty}')
  wait_for 10 sh -c "stty -F '$tty' -a 2>/dev/null | grep -q -- '-icanon'"
}
finished() { wait_for 10 sh -c "tmux -L pmdc-test capture-pane -t '$session' -p | grep -q '^finished'"; }
restored() {  # restored NAME: the modes as before, the cursor shown
  check "$1: the terminal modes are as before" cmp -s "$work/$1/stty.before" "$work/$1/stty.after"
  check "$1: the cursor is shown again" [ "$(tm display -p -t "$session" '#{cursor_flag}')" = "1" ]
  check "$1: the main screen is back" [ "$(tm display -p -t "$session" '#{alternate_on}')" = "0" ]
}

# The numbers of the example motor, computed here from its five values.
read -r vs ke fs fd rc < <(tr '\n' ' ' <"$demo")
expect=$(awk -v vs="$vs" -v ke="$ke" -v fs="$fs" -v fd="$fd" -v rc="$rc" 'BEGIN {
  kt = 1.3524 * ke; stall = vs / rc; amps = (fs + fd * vs / ke) / (kt + fd * rc / ke)
  printf "VS %.6g V|KE %.6g V/KRPM|KT %.6g In*Oz/A|FS %.6g In*Oz|FD %.6g In*Oz/KRPM|RC %.6g Ohms|", vs, ke, kt, fs, fd, rc
  printf "No load: %.6g RPM at %.6g A|Zero current: %.6g RPM|", (vs - amps * rc) / ke * 1000, amps, vs / ke * 1000
  printf "Stall: %.6g A, %.6g In*Oz", stall, kt * stall - fs }')

# 1. Several sizes: the picture in cells, the numbers in text, the hint last.
for size in 80x24 120x45 200x60; do
  start "size$size" "${size%x*}" "${size#*x}"
  pane -e >"$work/size$size/shown"
  check "$size: the chart is drawn in quadrant blocks" grep -q '[▀▄▌▐▖▗▘▝▚▞▙▛▜▟]' "$work/size$size/shown"
  check "$size: the hint is the bottom line" last_line_is "$hint"
  IFS='|' read -ra items <<<"$expect"
  for item in "${items[@]}"; do
    check "$size: reads \"$item\"" pane_has "$item"
  done
  check "$size: no line is longer than the terminal" \
    sh -c "! tmux -L pmdc-test capture-pane -t '$session' -p | LC_ALL=C.UTF-8 grep -qE '^.{$((${size%x*} + 1)),}'"
  tm send-keys -t "$session" q
  finished
  check "$size: q ends with exit code 0" [ "$(cat "$work/size$size/rc")" = "0" ]
  check "$size: and no word after it" sh -c "! tmux -L pmdc-test capture-pane -t '$session' -p | grep -q -e Printed -e saved"
  restored "size$size"
  # tmux takes an escape string it does not pass on for the pane's title.
  check "$size: the pane's title is tmux's own" [ "$(tm display -p -t "$session" '#{pane_title}')" = "$(hostname)" ]
done
# Yellow and cyan curves and the white frame of the chart palette, in 24-bit colour.
for colour in "255;255;0" "0;255;255" "255;255;255"; do
  check "in true colour inside tmux: $colour" grep -q "8;2;$colour" "$work/size80x24/shown"
done

# 2. Fewer colours where the terminal has fewer (as outside tmux).
start colours256 80 24 env -u TMUX TERM=xterm-256color
pane -e >"$work/colours256/shown"
check "256 colours: bright yellow is colour 226" grep -q "38;5;226m" "$work/colours256/shown"
check "256 colours: no 24-bit colour" sh -c "! grep -q '8;2;' '$work/colours256/shown'"
tm send-keys -t "$session" q
finished
restored colours256
start colours16 80 24 env -u TMUX TERM=xterm
pane -e >"$work/colours16/shown"
check "16 colours: bright yellow is colour 93" grep -q "\[93m\|;93m" "$work/colours16/shown"
check "16 colours: no 256 or 24-bit colour" sh -c "! grep -q -e '8;2;' -e '8;5;' '$work/colours16/shown'"
tm send-keys -t "$session" q
finished
restored colours16

# 3. P: the printout, then one line saying where it went.
start print 80 24
tm send-keys -t "$session" p
finished
check "p: exit code 0" [ "$(cat "$work/print/rc")" = "0" ]
check "p prints one screen" [ "$(stat -c %s "$work/print/printer.prn" 2>/dev/null)" = "38828" ]
check "the text screen is back as it was" sh -c "tmux -L pmdc-test capture-pane -t '$session' -p | head -n1 | grep -qx 'P : Print graphics on your printer.'"
check "and says where the printout went" pane_has "Printed 38828 bytes to $work/print/printer.prn."
check "no block is left on it" sh -c "! tmux -L pmdc-test capture-pane -t '$session' -p | grep -q '[▀▄▌▐]'"
restored print

# 4. A printer command's own output comes after the chart, never over it.
start command 80 24 "PMDC_PRINTER='|cat >/dev/null; echo request-id-42; echo done >&2'"
tm send-keys -t "$session" p
finished
check "command: exit code 0" [ "$(cat "$work/command/rc")" = "0" ]
pane >"$work/command/after"
check "its output is on the text screen afterwards" grep -qx "request-id-42" "$work/command/after"
check "its error output too" grep -qx "done" "$work/command/after"
check "before the line saying where the printout went" \
  sh -c "grep -n -e request-id-42 -e '^Printed 38828 bytes to the command' '$work/command/after' | cut -d: -f2 | tr '\n' ' ' | grep -q '^request-id-42 Printed'"
restored command

# 5. S: the prompt and the typed name in words on the bottom line.
start save 80 24
tm send-keys -t "$session" S
check "after S the bottom line is the prompt" wait_for 10 last_line_is "${prompt% }"
tm send-keys -t "$session" -l "typed.dat"
check "the typed name shows after the prompt" wait_for 10 last_line_is "${prompt}typed.dat"
check "the chart is shown while the name is typed" sh -c "tmux -L pmdc-test capture-pane -t '$session' -p | grep -q '[▀▄▌▐]'"
tm send-keys -t "$session" Enter
finished
check "S: exit code 0" [ "$(cat "$work/save/rc")" = "0" ]
check "the name typed in the terminal is written" [ "$(stat -c %s "$work/save/typed.dat" 2>/dev/null)" = "125" ]
check "and the terminal says so" pane_has "Motor data saved in typed.dat."
restored save

# 5b. Each typed character redraws what it changed: no screen switch, no
# clearing, far fewer bytes than the whole chart took.
start typing 80 24
tm pipe-pane -t "$session" -o "cat >>'$work/typing/sent'"
tm send-keys -t "$session" S
wait_for 10 grep -qF "${prompt% }" "$work/typing/sent"
wait_for 10 last_line_is "${prompt% }"
whole=$(stat -c %s "$work/typing/sent")
name=abcdefghijklmnopqrstuvwxyz0123456789ABCD
: >"$work/typing/sent"
tm send-keys -t "$session" -l "$name"
wait_for 10 grep -qF "$name" "$work/typing/sent"
typed=$(stat -c %s "$work/typing/sent")
check "typing: no screen switch" sh -c "! grep -qF '[?1049' '$work/typing/sent'"
check "typing: no clearing" sh -c "! grep -qF '[2J' '$work/typing/sent'"
check "typing: each character sends under a quarter of the $whole bytes of S ($typed for ${#name})" \
  [ $((typed / ${#name})) -lt $((whole / 4)) ]
tm send-keys -t "$session" Enter
finished
check "typing: the name is written" [ "$(stat -c %s "$work/typing/$name" 2>/dev/null)" = "125" ]
restored typing

# 6. Ctrl-C and SIGTERM while the chart is shown.
start interrupt 80 24
tm send-keys -t "$session" C-c
finished
check "Ctrl-C: exit code 130" [ "$(cat "$work/interrupt/rc")" = "130" ]
restored interrupt
start terminate 80 24
shell=$(tm display -p -t "$session" '#{pane_pid}')
program=$(pgrep -P "$shell" | head -n1)
check "the program's process is found" [ -n "$program" ]
[ -n "$program" ] && kill -TERM "$program"
finished
check "SIGTERM: exit code 143" [ "$(cat "$work/terminate/rc")" = "143" ]
restored terminate
# Every other signal whose default ends the process, as for SIGTERM.
for signal in QUIT USR1 ALRM PIPE XCPU; do
  start "signal$signal" 80 24
  shell=$(tm display -p -t "$session" '#{pane_pid}')
  program=$(pgrep -P "$shell" | head -n1)
  [ -n "$program" ] && kill -s "$signal" "$program"
  finished
  code=$((128 + $(kill -l "$signal")))
  check "SIG$signal: exit code $code" [ "$(cat "$work/signal$signal/rc")" = "$code" ]
  restored "signal$signal"
done

# 7. A terminal that never answers the query: the picture comes all the
# same, after one query, and a key still ends the run.
if command -v python3 >/dev/null 2>&1; then
  mkdir -p "$work/silent"
  (cd "$work/silent" && PMDC_DISPLAY=terminal TERM=xterm python3 - "$pmdc" "$demo" >result <<'PY'
import os, pty, select, sys, time
pid, fd = pty.fork()
if pid == 0:
    os.execvp(sys.argv[1], sys.argv[1:])
seen = b""
deadline = time.monotonic() + 20  # generous: only a wait without end fails
while b"P print, S save, any other key ends" not in seen and time.monotonic() < deadline:
    if select.select([fd], [], [], 0.5)[0]:
        try:
            seen += os.read(fd, 65536)
        except OSError:
            break
shown = b"P print, S save, any other key ends" in seen
os.write(fd, b"q")
_, status = os.waitpid(pid, 0)
print("shown" if shown else "not shown")
print("queries", seen.count(b"\x1b[c"))
print("exit", os.waitstatus_to_exitcode(status))
PY
  )
  check "a silent terminal: the picture and the hint come" grep -qx "shown" "$work/silent/result"
  check "after the query was sent once" grep -qx "queries 1" "$work/silent/result"
  check "and a key ends the run with exit code 0" grep -qx "exit 0" "$work/silent/result"
fi

finish
