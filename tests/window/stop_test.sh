#!/usr/bin/env bash
# Ctrl-Z while the terminal preview shows the chart, in an interactive shell
# in tmux: the shell gets its screen and modes back, fg brings the chart
# back, and a key works again without Enter.
#   stop_test.sh PMDC SOURCE_DIR
set -u
pmdc=$1
demo=$2/examples/demo.dat
command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is missing (apt-get install tmux)"; exit 77; }
work=$(mktemp -d)
export TMUX_TMPDIR=$work
unset TMUX
session="pmdc-stop-$$"
failures=0
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
check() {
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; failures=$((failures + 1)); fi
}
wait_for() {  # one generous bound for every condition
  for _ in $(seq 1200); do "$@" && return 0; sleep 0.05; done
  return 1
}
pane_has() { tmux capture-pane -t "$session" -p | grep -q "$1"; }
alternate() { [ "$(tmux display -p -t "$session" '#{alternate_on}')" = "$1" ]; }
cursor_shown() { [ "$(tmux display -p -t "$session" '#{cursor_flag}')" = "1" ]; }

cd "$work" || exit 1
tmux new-session -d -s "$session" -x 100 -y 30 "env -u DISPLAY -u WAYLAND_DISPLAY PS1='$ ' bash --norc -i"
wait_for pane_has '^\$'
# In a subshell: the whole job stops, so what follows the run waits for it.
tmux send-keys -t "$session" "stty -a >before; (PMDC_DISPLAY=terminal PMDC_PRINTER=$work/printer.prn '$pmdc' '$demo'; echo \$? >rc; stty -a >after)" Enter
check "the chart is shown" wait_for pane_has '▀'
check "in the alternate screen" alternate 1
tmux send-keys -t "$session" C-z
# The shell's own "Stopped" may land on the chart's screen just before the
# program leaves it, so the job table says whether the run stopped.
check "the shell has the normal screen" wait_for alternate 0
tmux send-keys -t "$session" "jobs >jobs" Enter
check "Ctrl-Z stops the run" wait_for grep -q Stopped jobs
check "with the cursor shown" cursor_shown
tmux send-keys -t "$session" "stty -a >stopped" Enter
wait_for test -s stopped
check "and the terminal's modes as before the run" cmp -s before stopped
tmux send-keys -t "$session" "fg" Enter
check "fg brings the chart back" wait_for sh -c "tmux capture-pane -t '$session' -p | grep -q '▀' && [ \"\$(tmux display -p -t '$session' '#{alternate_on}')\" = 1 ]"
tmux send-keys -t "$session" x
check "a key without Enter ends the run" wait_for test -s rc
check "exit code 0 ($(cat rc 2>/dev/null))" [ "$(cat rc 2>/dev/null)" = "0" ]
wait_for test -s after
check "the terminal's modes as before afterwards" cmp -s before after
[ "$failures" -eq 0 ]
