#!/bin/sh
# The catalogue run timed against its baselines, as a section of the
# benchmark report on standard output: N generated motor descriptions
# ranked by one `pmdc --compare --csv` process, against `cat` of the same
# files and against one `pmdc --report` process per motor (on a sample).
# Usage: sh bench/catalogue.sh PMDC [N] (default 10000)
#   REPS (default 5): runs of each, the median taken; SAMPLE (default 200).
set -eu
PMDC=$1
N=${2:-10000}
REPS=${REPS:-5}
SAMPLE=${SAMPLE:-200}
DIR=$(mktemp -d "${TMPDIR:-/tmp}/pmdc-catalogue.XXXXXX")
trap 'rm -rf "$DIR"' EXIT INT TERM

# Motors of 6 to 33 V, 10 to 46 mN*m/A, 0.2 to 2.4 Ohms, 50 to 139 mA at no load.
mkdir "$DIR/motors"
awk -v n="$N" -v dir="$DIR/motors" 'BEGIN {
  for (i = 0; i < n; i++) {
    f = sprintf("%s/m%05d.toml", dir, i)
    printf "name = \"motor %d\"\nvoltage = \"%d V\"\nterminal_resistance = \"%.3f Ohm\"\n", i, 6 + (i % 10) * 3, 0.2 + (i % 23) * 0.1 > f
    printf "torque_constant = \"%.2f mN*m/A\"\nno_load_current = \"%d mA\"\n", 10 + (i % 37), 50 + i % 90 > f
    close(f)
  }
}'
cd "$DIR/motors"

# One checked run first: every motor a row, none failed.
"$PMDC" --compare --csv "$DIR/table.csv" ./*.toml 2>"$DIR/errors.txt" || {
  echo "catalogue.sh: the catalogue run failed:" >&2; head -n 5 "$DIR/errors.txt" >&2; exit 1; }
rows=$(($(wc -l <"$DIR/table.csv") - 1))
[ "$rows" -eq "$N" ] || { echo "catalogue.sh: $rows rows for $N motors" >&2; exit 1; }

now() { date +%s%N; }
# Median of REPS timings of "$@", in microseconds for the whole command.
median() {
  : >"$DIR/times.txt"
  i=0
  while [ "$i" -lt "$REPS" ]; do
    start=$(now)
    "$@"
    echo $((($(now) - start) / 1000)) >>"$DIR/times.txt"
    i=$((i + 1))
  done
  sort -n "$DIR/times.txt" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
catalogue() { "$PMDC" --compare --csv "$DIR/table.csv" ./*.toml 2>/dev/null; }
read_them() { cat ./*.toml >/dev/null; }
processes() {
  n=0
  for f in ./*.toml; do
    [ "$n" -lt "$SAMPLE" ] || break
    "$PMDC" --report "$f" >/dev/null 2>&1
    n=$((n + 1))
  done
}
echo "catalogue.sh: $N motors, $REPS runs of each" >&2
CAT_T=$(median read_them)
RUN_T=$(median catalogue)
PROC_T=$(median processes)

per() { awk -v t="$1" -v n="$2" 'BEGIN { printf "%.1f", t / n }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
CAT_M=$(per "$CAT_T" "$N")
RUN_M=$(per "$RUN_T" "$N")
PROC_M=$(per "$PROC_T" "$SAMPLE")
verdict=$(awk -v t="$RUN_M" 'BEGIN { print (t < 100 ? "met" : "NOT met") }')

echo "## Catalogue (wall time)"
echo
echo "\`pmdc --compare --csv table.csv\` over $N generated motor descriptions (TOML,"
echo "one process for all of them), against reading the same files with \`cat\`"
echo "and against one \`pmdc --report\` process per motor (the first $SAMPLE files);"
echo "the median of $REPS runs of each, divided by the motors it covers."
echo
echo "| Run | Per motor (us) | Ratio to cat |"
echo "|---|---|---|"
echo "| cat of the $N files | $CAT_M | 1.00 |"
echo "| pmdc --compare --csv, all $N motors in one process | $RUN_M | $(ratio "$RUN_M" "$CAT_M") |"
echo "| one pmdc --report process per motor | $PROC_M | $(ratio "$PROC_M" "$CAT_M") |"
echo
echo "Aim: under 100 us a motor end to end: $RUN_M us, $verdict. A process per motor"
echo "takes $(ratio "$PROC_M" "$RUN_M")x as long as the catalogue run."
