#!/bin/sh
# Runs every benchmark of a build made with -DPMDC_BUILD_BENCH=ON and writes
# bench/README.md: medians of repeated runs and their ratios to baselines
# measured in the same run on the same machine.
# Usage: sh bench/report.sh [BUILD_DIR] (default build-bench)
#   REPS (default 15): repetitions per benchmark; RSS_RUNS (default 9).
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
REPS=${REPS:-15}
RSS_RUNS=${RSS_RUNS:-9}
OUT=bench/README.md
PMDC="$BUILD/pmdc"
PROGRAM_BENCH="$BUILD/bench/pmdc_program_bench"
for f in "$PMDC" "$PROGRAM_BENCH"; do
  [ -x "$f" ] || { echo "report.sh: $f is missing; build with -DPMDC_BUILD_BENCH=ON" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "report.sh: /usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/pmdc-bench.XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT INT TERM
# The example motor (12 V, KE 5, FS 2, FD 0.5, RC 2) and the key P.
printf '12\r\n5\r\n2\r\n0.5\r\n2\r\n' >"$SCRATCH/motor.dat"
printf 'p' >"$SCRATCH/key.txt"
export PMDC_BENCH_BIN="$(cd "$(dirname "$PMDC")" && pwd)/pmdc"
export PMDC_BENCH_DIR="$SCRATCH"

# One checked run first: a benchmark of a run that fails would time an error path.
(cd "$SCRATCH" && PMDC_DISPLAY=none PMDC_PRINTER="$SCRATCH/check.prn" \
  "$PMDC_BENCH_BIN" motor.dat <key.txt >console.txt 2>&1) || {
  echo "report.sh: the headless run failed:" >&2; cat "$SCRATCH/console.txt" >&2; exit 1; }
size=$(wc -c <"$SCRATCH/check.prn")
[ "$size" -eq 38828 ] || { echo "report.sh: printout is $size bytes, not 38828" >&2; exit 1; }

# Medians in microseconds, one "name value" line per benchmark.
medians() {
  "$@" --benchmark_repetitions="$REPS" --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, '
    /_median"?,/ {
      name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); sub(/\/real_time$/, "", name)
      t = $3; u = $5
      if (u == "ns") t /= 1000; else if (u == "ms") t *= 1000; else if (u == "s") t *= 1000000
      printf "%s %.6f\n", name, t
    }'
}

echo "report.sh: program benchmarks ($REPS repetitions)" >&2
medians "$PROGRAM_BENCH" >"$SCRATCH/program.txt"
: >"$SCRATCH/raster.txt"
: >"$SCRATCH/summaries.txt"
for b in "$BUILD"/bench/*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  [ "$b" = "$PROGRAM_BENCH" ] && continue
  [ "$(basename "$b")" = pmdc_floor_bench ] && continue
  echo "report.sh: $(basename "$b") ($REPS repetitions)" >&2
  # Run as the program itself reports (every repetition, its own summary of
  # ratios at the end); the medians are taken from its aggregate lines.
  "$b" --benchmark_repetitions="$REPS" --benchmark_color=false 2>/dev/null >"$SCRATCH/other.txt" || true
  sed 's/\x1b\[[0-9;]*m//g' "$SCRATCH/other.txt" >"$SCRATCH/other.plain"
  mv "$SCRATCH/other.plain" "$SCRATCH/other.txt"
  awk -v prog="$(basename "$b")" '
    $1 ~ /_median$/ {
      name = $1; sub(/_median$/, "", name); t = $2; u = $3
      if (u == "ns") t /= 1000; else if (u == "ms") t *= 1000; else if (u == "s") t *= 1000000
      printf "%s:%s %.6f\n", prog, name, t
    }' "$SCRATCH/other.txt" >>"$SCRATCH/raster.txt"
  if grep -q '^routine ' "$SCRATCH/other.txt"; then
    { echo "$(basename "$b"), its own summary (fastest repetition of each):"; echo
      echo '```'; sed -n '/^routine /,$p' "$SCRATCH/other.txt"; echo '```'; echo; } >>"$SCRATCH/summaries.txt"
  fi
done

get() { awk -v n="$1" '$1 == n { print $2 }' "$SCRATCH/program.txt"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "n/a"; else printf "%.2f", a / b }'; }
fmt() { awk -v a="$1" 'BEGIN { if (a == "") print "n/a"; else printf "%.1f", a }'; }

TRUE_T=$(get BM_process_true)
WRITE_T=$(get BM_process_write_printout_bytes)
RUN_T=$(get BM_process_pmdc_headless_print)
SHOT_T=$(get BM_process_pmdc_headless_print_screenshot)
PNG_T=$(get BM_encode_screen_png)
MEMCPY_T=$(get BM_memcpy_150_kib)
PDF_T=$(get BM_process_pmdc_headless_pdf)
PAGE_PNG_T=$(get BM_process_pmdc_headless_png)
VERSION_T=$(get BM_process_pmdc_version)
DRAW_T=$(get BM_solve_and_draw)
PRINT_T=$(get BM_print_hardcopy)
READ_T=$(get BM_read_150_kib)

# Peak resident memory of the headless run (GNU time, kilobytes), median.
rss_median() {
  i=0
  : >"$SCRATCH/rss.txt"
  while [ "$i" -lt "$RSS_RUNS" ]; do
    (cd "$SCRATCH" && PMDC_DISPLAY=none PMDC_PRINTER="$SCRATCH/rss.prn" \
      /usr/bin/time -v "$@" <key.txt >/dev/null 2>"$SCRATCH/time.txt") || true
    sed -n 's/.*Maximum resident set size (kbytes): *//p' "$SCRATCH/time.txt" >>"$SCRATCH/rss.txt"
    i=$((i + 1))
  done
  sort -n "$SCRATCH/rss.txt" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
RSS_PMDC=$(rss_median "$PMDC_BENCH_BIN" motor.dat)
RSS_TRUE=$(rss_median /bin/true)

# The window's start to chart under a private Xvfb: the whole process with
# the key already on stdin, which it reads only once the chart is shown,
# so this bounds start-to-chart from above (it adds closing the window).
# Milliseconds, median of REPS runs; empty where there is no Xvfb or window.
window_median() {
  command -v Xvfb >/dev/null 2>&1 || return 0
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$SCRATCH/display" >/dev/null 2>&1 &
  xvfb=$!
  i=0
  while [ ! -s "$SCRATCH/display" ] && [ "$i" -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
  if [ -s "$SCRATCH/display" ]; then
    display=":$(head -n 1 "$SCRATCH/display")"
    : >"$SCRATCH/window.txt"
    i=0
    while [ "$i" -lt "$REPS" ]; do
      start=$(date +%s%N)
      (cd "$SCRATCH" && printf x | DISPLAY=$display PMDC_DISPLAY=window PMDC_PRINTER=/dev/null \
        "$PMDC_BENCH_BIN" motor.dat >/dev/null 2>&1) || { kill "$xvfb"; return 0; }
      echo $((($(date +%s%N) - start) / 1000)) >>"$SCRATCH/window.txt"
      i=$((i + 1))
    done
    sort -n "$SCRATCH/window.txt" | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'
  fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null || true
}
echo "report.sh: window start to chart under Xvfb ($REPS runs)" >&2
WINDOW_MS=$(window_median)

echo "report.sh: the catalogue run" >&2
sh bench/catalogue.sh "$PMDC_BENCH_BIN" >"$SCRATCH/catalogue.md" || : >"$SCRATCH/catalogue.md"
# Every whole-process figure against its floor (bench/floors/), pair by
# pair in one run: PAIRS pairs a figure, the order swapped every pair, the
# median of the pairs' ratios. The window's pairs run under a private Xvfb,
# the tmux pairs in a tmux server of the benchmark's own.
PAIRS=${PAIRS:-101}
FLOOR_BENCH="$BUILD/bench/pmdc_floor_bench"
: >"$SCRATCH/floors.txt"
if [ -x "$FLOOR_BENCH" ]; then
  echo "report.sh: floors ($PAIRS pairs each)" >&2
  export PMDC_BENCH_FLOORS="$(cd "$BUILD/bench/floors" && pwd)"
  xvfb=
  if command -v Xvfb >/dev/null 2>&1 && [ -x "$PMDC_BENCH_FLOORS/window_floor" ]; then
    rm -f "$SCRATCH/floor-display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$SCRATCH/floor-display" >/dev/null 2>&1 &
    xvfb=$!
    i=0
    while [ ! -s "$SCRATCH/floor-display" ] && [ "$i" -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    [ -s "$SCRATCH/floor-display" ] && export PMDC_BENCH_DISPLAY=":$(head -n 1 "$SCRATCH/floor-display")"
  fi
  command -v tmux >/dev/null 2>&1 && export PMDC_BENCH_TMUX=1
  "$FLOOR_BENCH" "$PAIRS" >"$SCRATCH/floors.txt" || echo "report.sh: a floor pair failed" >&2
  [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; }
fi
floor_row() {  # floor_row NAME WHAT FLOOR AIM
  awk -v n="$1" -v what="$2" -v floor="$3" -v aim="$4" '$1 == n {
    verdict = aim == "" ? "" : ($4 <= aim ? "met" : "NOT met")
    printf "| %s | %.1f | %s: %.1f | %.2f | %s%s |\n", what, $2 / 1000, floor, $3 / 1000, $4,
      aim == "" ? "" : "within " aim "x: ", verdict
  }' "$SCRATCH/floors.txt"
}

verdict() { awk -v r="$1" -v lim="$2" 'BEGIN { if (r == "n/a") print "not measured"; else if (r + 0 <= lim) print "met"; else print "NOT met" }'; }
R_RUN_TRUE=$(ratio "$RUN_T" "$TRUE_T")
R_SHOT_TRUE=$(ratio "$SHOT_T" "$TRUE_T")
R_PNG_MEMCPY=$(ratio "$PNG_T" "$MEMCPY_T")
R_RUN_WRITE=$(ratio "$RUN_T" "$WRITE_T")
R_WRITE_TRUE=$(ratio "$WRITE_T" "$TRUE_T")
R_VERSION_TRUE=$(ratio "$VERSION_T" "$TRUE_T")
R_VERSION_RUN=$(ratio "$VERSION_T" "$RUN_T")
# A statically linked program maps none (ldd says so in one line).
if ldd "$PMDC_BENCH_BIN" 2>&1 | grep -q 'not a dynamic executable\|statically linked'; then
  LIBS_LINE="is linked statically: it maps no shared object."
else
  LIBS_LINE="maps $(ldd "$PMDC_BENCH_BIN" 2>/dev/null | wc -l) shared objects (ldd)."
fi
R_PRINT_READ=$(ratio "$PRINT_T" "$READ_T")
R_DRAW_READ=$(ratio "$DRAW_T" "$READ_T")
R_DRAW_RUN=$(ratio "$DRAW_T" "$RUN_T")
R_RSS=$(ratio "$RSS_PMDC" 8192)
RSS_MIB=$(awk -v k="$RSS_PMDC" 'BEGIN { printf "%.2f", k / 1024 }')
RSS_TRUE_MIB=$(awk -v k="$RSS_TRUE" 'BEGIN { printf "%.2f", k / 1024 }')

CPU=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
{
  echo "# Benchmark report"
  echo
  echo "Written by \`make bench\` (bench/report.sh on a Release build with -DPMDC_BUILD_BENCH=ON);"
  echo "do not edit by hand."
  echo "Machine: ${CPU:-unknown CPU}, $(nproc) cores, $(uname -sr); $(date -u +%Y-%m-%d)."
  echo "Every figure is the median of $REPS repetitions (Google Benchmark), all taken"
  echo "in one run; compare the ratios, which carry over between machines, rather"
  echo "than the times. The headless run is \`PMDC_DISPLAY=none pmdc motor.dat\` with"
  echo "the key \`p\` on stdin and \`PMDC_PRINTER\` naming a file; the motor is the"
  echo "example motor (12 V, KE 5, FS 2, FD 0.5, RC 2)."
  echo
  echo "## Aims"
  echo
  echo "| Aim | Measured | Verdict |"
  echo "|---|---|---|"
  echo "| headless run within 3x of starting /bin/true | ${R_RUN_TRUE}x | $(verdict "$R_RUN_TRUE" 3) |"
  echo "| headless run with printout and screenshot within 2x of /bin/true | ${R_SHOT_TRUE}x | $(verdict "$R_SHOT_TRUE" 2) |"
  echo "| peak resident memory of the headless run under 8 MiB | ${RSS_MIB} MiB (${R_RSS} of 8 MiB) | $(verdict "$R_RSS" 0.99999) |"
  echo "| PRINTHARDCOPY within 50x of reading 150 KiB | ${R_PRINT_READ}x | $(verdict "$R_PRINT_READ" 50) |"
  echo "| window, start to chart under Xvfb, under 100 ms | ${WINDOW_MS:-n/a} ms | $(verdict "${WINDOW_MS:-n/a}" 100) |"
  echo
  echo "## Against floors"
  echo
  echo "Each run paired with the least program that does its job (bench/floors/),"
  echo "$PAIRS pairs a line, taken in turn with the order swapped every pair; the"
  echo "ratio is the median of the pairs' ratios, the times are medians (ms)."
  echo
  echo "| Run | pmdc (ms) | Floor (ms) | Ratio | Aim |"
  echo "|---|---|---|---|---|"
  floor_row headless_print "headless, printout" \
    "static C: 5 lines read, the console's and the printout's bytes written" 1.6
  floor_row headless_print_screenshot "headless, printout and a screenshot over the last one" \
    "the same and the PNG's bytes over the last one" 2
  floor_row headless_print_bare "headless, printout" \
    "the floor as first set: no console, 5 lines read, the printout's bytes written" ""
  floor_row headless_print_screenshot_bare "headless, printout and a screenshot over the last one" \
    "the floor as first set: the same and the PNG's bytes to a new file" ""
  floor_row silent_terminal_dumb "preview, silent terminal, TERM=dumb, start to end after q" \
    "writing the preview's bytes, one key" 1.5
  floor_row silent_terminal_xterm "preview, silent terminal, TERM=xterm (asks, waits 200 ms)" \
    "writing the preview's bytes, one key" ""
  floor_row tmux "preview in tmux, default display, start to the hint" \
    "writing the preview's bytes there" 1.5
  floor_row window "window under Xvfb, start to end, key typed ahead" "minimal SDL2 program" 1.05
  awk '$1 == "terminal_memory_default_vs_named" {
    printf "| peak memory, preview by default (MiB) | %.2f | PMDC_DISPLAY=terminal: %.2f | %.2f | within 1.2x: %s |\n",
      $2 / 1024, $3 / 1024, $4, $4 <= 1.2 ? "met" : "NOT met" }' "$SCRATCH/floors.txt"
  echo
  echo "## Processes (wall time)"
  echo
  echo "| Process | Median (us) | Ratio to /bin/true |"
  echo "|---|---|---|"
  echo "| /bin/true | $(fmt "$TRUE_T") | 1.00 |"
  echo "| head -c 38828 /dev/zero > file | $(fmt "$WRITE_T") | ${R_WRITE_TRUE} |"
  echo "| pmdc --version (loading the program, no stage) | $(fmt "$VERSION_T") | ${R_VERSION_TRUE} |"
  echo "| pmdc headless, data file to printer file | $(fmt "$RUN_T") | ${R_RUN_TRUE} |"
  echo "| pmdc headless, printer file and PNG screenshot | $(fmt "$SHOT_T") | ${R_SHOT_TRUE} |"
  echo "| pmdc headless, printing a PDF page (cairo loaded) | $(fmt "$PDF_T") | $(ratio "$PDF_T" "$TRUE_T") |"
  echo "| pmdc headless, printing a 300 dpi PNG page | $(fmt "$PAGE_PNG_T") | $(ratio "$PAGE_PNG_T" "$TRUE_T") |"
  echo
  echo "The window's start to chart under Xvfb (the whole run with the key waiting on"
  echo "standard input, read once the chart is shown; median of $REPS): ${WINDOW_MS:-not measured} ms."
  echo
  echo "The headless run takes ${R_RUN_WRITE}x the time of the process that only writes the 38,828 bytes."
  echo "Loading the program alone (--version) is ${R_VERSION_RUN} of the headless run; the binary"
  echo "$LIBS_LINE"
  echo "Peak resident memory (GNU time, median of $RSS_RUNS runs): pmdc ${RSS_MIB} MiB, /bin/true ${RSS_TRUE_MIB} MiB."
  echo
  echo "## Stages in process (CPU time)"
  echo
  echo "| Stage | Median (us) | Ratio to reading 150 KiB |"
  echo "|---|---|---|"
  echo "| reading 150 KiB (the four planes of a screen) once | $(fmt "$READ_T") | 1.00 |"
  echo "| PRINTHARDCOPY (the 60 passes' column bytes from the planes) into memory | $(fmt "$PRINT_T") | ${R_PRINT_READ} |"
  echo "| GETMISSINGPARAMETERS + DISPLAYMOTORGRAPHICS | $(fmt "$DRAW_T") | ${R_DRAW_READ} |"
  echo
  echo "| Screenshot | Median (us) | Ratio to copying 150 KiB |"
  echo "|---|---|---|"
  echo "| memcpy of the picture (640 x 480 at 4 bits, 150 KiB) | $(fmt "$MEMCPY_T") | 1.00 |"
  echo "| the chart encoded as a 4-bit PNG in memory | $(fmt "$PNG_T") | ${R_PNG_MEMCPY} |"
  echo
  echo "Solving and drawing the chart is ${R_DRAW_RUN} of the whole headless run."
  if [ -s "$SCRATCH/raster.txt" ]; then
    echo
    echo "## Raster benchmarks"
    echo
    echo "| Benchmark | Median (us) | Ratio to reading 150 KiB |"
    echo "|---|---|---|"
    while read -r name t; do
      echo "| $name | $(fmt "$t") | $(ratio "$t" "$READ_T") |"
    done <"$SCRATCH/raster.txt"
    echo
    cat "$SCRATCH/summaries.txt"
  fi
  if [ -s "$SCRATCH/catalogue.md" ]; then
    # The raster summaries end in an empty line of their own.
    [ -s "$SCRATCH/summaries.txt" ] || echo
    cat "$SCRATCH/catalogue.md"
  fi
} >"$OUT"
cat "$OUT"
