#!/usr/bin/env bash
# Faults found with the window, each as a user met it: a name piped to the
# window's save prompt, the window made once, a display server that cannot
# be reached, and the X connection lost (the terminal put back as it was).
#   faults_test.sh PMDC SDL_BUILT SOURCE_DIR
set -u
pmdc=$1
SDL_BUILT=$2
demo=$3/examples/demo.dat
. "$(dirname "$0")/xvfb_lib.sh"
start_xvfb
command -v xev >/dev/null 2>&1 || { echo "FAIL: xev is missing (apt-get install x11-utils)"; exit 1; }

# 1. A name from the console ends at LF, CR, CR LF or the end of input.
for ending in lf cr crlf end; do
  case $ending in
    lf) tail=$'\n' ;; cr) tail=$'\r' ;; crlf) tail=$'\r\n' ;; end) tail="" ;;
  esac
  dir=$work/name_$ending
  mkdir -p "$dir"
  printf 'smotor.dat%s' "$tail" >"$dir/stdin"
  (cd "$dir" && PMDC_DISPLAY=window PMDC_PRINTER="$dir/printer.prn" timeout 60 "$pmdc" "$demo" \
    <"$dir/stdin" >"$dir/stdout" 2>"$dir/stderr"; echo $? >"$dir/rc")
  check "window, name ending $ending: exit code 0 ($(cat "$dir/rc"))" [ "$(cat "$dir/rc")" = "0" ]
  check "window, name ending $ending: motor.dat written (125 bytes)" \
    [ "$(stat -c %s "$dir/motor.dat" 2>/dev/null)" = "125" ]
done

# 2. One window, created once: the root window's children as the server sees them.
xev -root -event substructure >"$work/xev.log" 2>&1 &
xev_pid=$!
child_pids+=("$xev_pid")
# xev is listening once the creation of a window of its own shows in its log.
xev -geometry 11x11 >/dev/null 2>&1 &
marker=$!
child_pids+=("$marker")
wait_for 10 grep -q "width 11, height 11" "$work/xev.log"
kill "$marker"
mkdir -p "$work/once"
(cd "$work/once" && printf x | PMDC_DISPLAY=window timeout 60 "$pmdc" "$demo" >/dev/null 2>&1)
wait_for 10 sh -c "[ \$(grep -c 'width 640, height 480' '$work/xev.log') -ge 1 ] && grep -q DestroyNotify '$work/xev.log'"
check "the window is created once ($(grep -c 'width 640, height 480' "$work/xev.log") of 640 x 480)" \
  [ "$(grep -c 'width 640, height 480' "$work/xev.log")" = "1" ]
kill "$xev_pid"

# 3. A display server named but not reachable: one line of our own.
unreachable() {  # unreachable NAME EXPECTED-LINE ENV...
  local name=$1 want=$2
  shift 2
  mkdir -p "$work/$name"
  (cd "$work/$name" && printf x | env "$@" PMDC_PRINTER=/dev/null timeout 60 "$pmdc" "$demo" \
    >stdout 2>stderr; echo $? >rc)
  check "$name: exit code 0" [ "$(cat "$work/$name/rc")" = "0" ]
  check "$name: one line of ours on standard error ($(head -c 120 "$work/$name/stderr"))" \
    [ "$(cat "$work/$name/stderr")" = "$want" ]
}
unreachable dead_x "pmdc: cannot reach the display server at DISPLAY=:9876 (x11 not available); the chart is not shown" \
  DISPLAY=:9876 WAYLAND_DISPLAY=
unreachable dead_wayland "pmdc: cannot reach the display server at WAYLAND_DISPLAY=wayland-9876; the chart is not shown" \
  DISPLAY= WAYLAND_DISPLAY=wayland-9876 XDG_RUNTIME_DIR=/nonexistent

# 4. The X connection lost while the window waits for a key: our line, exit
#    code 1, and the terminal the run read keys from as it was.
if command -v tmux >/dev/null 2>&1 && command -v xkill >/dev/null 2>&1; then
  export TMUX_TMPDIR=$work
  unset TMUX
  session="pmdc-faults-$$"
  mkdir -p "$work/lost"
  tmux new-session -d -s "$session" -x 100 -y 30 \
    "cd '$work/lost' && stty -a >stty.before; DISPLAY='$DISPLAY' PMDC_DISPLAY=window '$pmdc' '$demo' \
     2>stderr; echo \$? >rc; stty -a >stty.after; sleep 60"
  wid=$(window_named "pmdc - $demo - .*")
  # The key wait has put the terminal in raw mode once stty shows -icanon.
  tty=$(tmux display -p -t "$session" '#{pane_tty}')
  wait_for 10 sh -c "stty -a <'$tty' | grep -q -- '-icanon'"
  xkill -id "$wid" >/dev/null 2>&1
  wait_for 10 test -s "$work/lost/stty.after"
  check "lost X connection: exit code 1" [ "$(cat "$work/lost/rc" 2>/dev/null)" = "1" ]
  check "lost X connection: one line of ours ($(head -c 100 "$work/lost/stderr"))" \
    [ "$(cat "$work/lost/stderr")" = "pmdc: the connection to the display server was lost" ]
  check "lost X connection: the terminal's modes as before" \
    cmp -s "$work/lost/stty.before" "$work/lost/stty.after"
  tmux kill-session -t "$session" 2>/dev/null
else
  echo "SKIP: tmux or xkill missing: the lost connection is not checked"
fi
finish
