#!/usr/bin/env bash
# Ctrl-Z while the terminal preview shows the chart, in an interactive shell
# in tmux: the shell gets its screen and modes back, fg brings the chart
# back, and a key works again without Enter.
#   stop_test.sh PMDC SOURCE_DIR
set -u
pmdc=$1
demo=$2/examples/demo.dat
. "$(dirname "$0")/../../support/checks.sh"
command -v tmux >/dev/null 2>&1 || skip "tmux is missing (apt-get install tmux)"
work=$(mktemp -d)
export TMUX_TMPDIR=$work
unset TMUX
session="pmdc-stop-$$"
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
pane_has() { tmux capture-pane -t "$session" -p | grep -q "$1"; }
alternate() { [ "$(tmux display -p -t "$session" '#{alternate_on}')" = "$1" ]; }
cursor_shown() { [ "$(tmux display -p -t "$session" '#{cursor_flag}')" = "1" ]; }

cd "$work" || exit 1
tmux new-session -d -s "$session" -x 100 -y 30 "env -u DISPLAY -u WAYLAND_DISPLAY PS1='$ ' bash --norc -i"
wait_for 60 pane_has '^\$'
# In a subshell: the whole job stops, so what follows the run waits for it.
tmux send-keys -t "$session" "stty -a >before; (PMDC_DISPLAY=terminal PMDC_PRINTER=$work/printer.prn '$pmdc' '$demo'; echo \$? >rc; stty -a >after)" Enter
check "the chart is shown" wait_for 60 pane_has '▀'
check "in the alternate screen" alternate 1
tmux send-keys -t "$session" C-z
# The shell's own "Stopped" may land on the chart's screen just before the
# program leaves it, so the job table says whether the run stopped.
check "the shell has the normal screen" wait_for 60 alternate 0
tmux send-keys -t "$session" "jobs >jobs" Enter
check "Ctrl-Z stops the run" wait_for 60 grep -q Stopped jobs
check "with the cursor shown" cursor_shown
tmux send-keys -t "$session" "stty -a >stopped" Enter
wait_for 60 test -s stopped
check "and the terminal's modes as before the run" cmp -s before stopped
tmux send-keys -t "$session" "fg" Enter
check "fg brings the chart back" wait_for 60 sh -c "tmux capture-pane -t '$session' -p | grep -q '▀' && [ \"\$(tmux display -p -t '$session' '#{alternate_on}')\" = 1 ]"
tmux send-keys -t "$session" x
check "a key without Enter ends the run" wait_for 60 test -s rc
check "exit code 0 ($(cat rc 2>/dev/null))" [ "$(cat rc 2>/dev/null)" = "0" ]
wait_for 60 test -s after
check "the terminal's modes as before afterwards" cmp -s before after
finish
