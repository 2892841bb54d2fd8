# Shared by the window tests: a private Xvfb, windows, screenshots.
# Sourced; the caller sets SDL_BUILT (ON/OFF) before sourcing.
. "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"

work=$(mktemp -d)
xvfb_pid=""
child_pids=()

cleanup() {
  # KILL: a program that ignored TERM must not hang the test here.
  for p in "${child_pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

require() {
  command -v "$1" >/dev/null 2>&1 || { echo "FAIL: $1 is missing (apt-get install $2)"; exit 1; }
}

start_xvfb() {
  [ "$SDL_BUILT" = "ON" ] || skip "this build has no SDL2 window (apt-get install libsdl2-dev)"
  command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is missing (apt-get install xvfb)"
  require xdotool xdotool
  require import imagemagick
  require compare imagemagick
  # -noreset: a server left by its last client resets, and a client that
  # connects meanwhile (the program, while xdotool looks for its window)
  # can be turned away.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY
}

# The id of the window titled exactly $1, once it is mapped.
window_named() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || return 1
  echo "$id"
}

# capture_until SECONDS WID FILE TEST [ARGS...]: imports the window into FILE
# until "TEST FILE ARGS..." holds; false after the bound. A frame reaches the
# screen some time after it is pushed, so a test waits for the picture it
# expects rather than for a time.
capture_until() {
  local tries=$(($1 * 10)) wid=$2 file=$3
  shift 3
  for _ in $(seq "$tries"); do
    import -window "$wid" "$file" 2>/dev/null && "$1" "$file" "${@:2}" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

same_pixels() {  # same_pixels A B: every pixel equal
  local ae
  ae=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [ "$ae" = "0" ] || { echo "   $1 and $2 differ in $ae pixels"; return 1; }
}

differs_from() {  # differs_from A B: some pixel differs
  ! same_pixels "$1" "$2"
}

differing_pixels() {  # differing_pixels A B COUNT: exactly COUNT pixels differ
  [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "$3" ]
}

pixel_at() {  # pixel_at IMAGE X Y: "r,g,b"
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- | sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}
