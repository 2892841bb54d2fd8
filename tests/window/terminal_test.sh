#!/usr/bin/env bash
# The terminal preview of the program in tmux, as a user sees it: the chart
# in coloured half blocks while the key is awaited, P and S typed there, and
# the terminal exactly as before afterwards.
#   terminal_test.sh PMDC SOURCE_DIR
set -u
pmdc=$1
demo=$2/examples/demo.dat
command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is missing (apt-get install tmux)"; exit 77; }
work=$(mktemp -d)
# A tmux server of our own: runs side by side must not share one.
export TMUX_TMPDIR=$work
unset TMUX
session="pmdc-test-$$"
failures=0
checks=0
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
check() {
  local what=$1
  shift
  checks=$((checks + 1))
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; failures=$((failures + 1)); fi
}
wait_for() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}
pane() { tmux capture-pane -t "$session" -p "$@"; }

# start NAME: the program in a fresh 100 x 30 tmux session, in $work/NAME.
start() {
  local dir=$work/$1
  mkdir -p "$dir"
  tmux kill-session -t "$session" 2>/dev/null
  tmux new-session -d -s "$session" -x 100 -y 30 \
    "cd '$dir' && stty -a >stty.before; env -u DISPLAY -u WAYLAND_DISPLAY PMDC_DISPLAY=terminal \
     PMDC_PRINTER='$dir/printer.prn' '$pmdc' '$demo'; echo \$? >rc; stty -a >stty.after; \
     echo finished; sleep 60"
  wait_for sh -c "tmux capture-pane -t '$session' -p | grep -q '▀'"
}
finished() { wait_for sh -c "tmux capture-pane -t '$session' -p | grep -q '^finished'"; }

start print
pane -e >"$work/print/shown"
check "the chart is drawn in upper-half blocks" grep -q '▀' "$work/print/shown"
# Yellow and cyan curves and the white frame of the chart palette, in 24-bit colour.
for colour in "255;255;0" "0;255;255" "255;255;255"; do
  check "in true colour: $colour" grep -q "8;2;$colour" "$work/print/shown"
done
check "the instruction lines are hidden meanwhile" sh -c "! grep -q 'Print graphics' '$work/print/shown'"
tmux send-keys -t "$session" p
finished
check "p: exit code 0" [ "$(cat "$work/print/rc")" = "0" ]
check "p prints one screen" [ "$(stat -c %s "$work/print/printer.prn" 2>/dev/null)" = "38828" ]
check "the text screen is back as it was" sh -c "tmux capture-pane -t '$session' -p | head -n1 | grep -qx 'P : Print graphics on your printer.'"
check "no block is left on it" sh -c "! tmux capture-pane -t '$session' -p | grep -q '▀'"
check "the terminal modes are as before" cmp -s "$work/print/stty.before" "$work/print/stty.after"
check "the cursor is shown again" [ "$(tmux display -p -t "$session" '#{cursor_flag}')" = "1" ]

start save
tmux send-keys -t "$session" S
sleep 0.5
tmux send-keys -t "$session" -l "typed.dat"
sleep 0.3
check "the chart is shown while the name is typed" sh -c "tmux capture-pane -t '$session' -p | grep -q '▀'"
tmux send-keys -t "$session" Enter
finished
check "S: exit code 0" [ "$(cat "$work/save/rc")" = "0" ]
check "the name typed in the terminal is written" [ "$(stat -c %s "$work/save/typed.dat" 2>/dev/null)" = "125" ]
check "and the terminal modes are as before" cmp -s "$work/save/stty.before" "$work/save/stty.after"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
