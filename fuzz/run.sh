#!/bin/sh
# Runs every fuzz target built in DIR for SECONDS each, starting from its
# seed corpus, and fails on any crash, leak, sanitizer report or time-out.
# Usage: fuzz/run.sh DIR [SECONDS]   (the targets are DIR/fuzz_*)
set -u
DIR=${1:?usage: fuzz/run.sh BUILD_FUZZ_DIR [SECONDS]}
SECONDS_PER_TARGET=${2:-60}
HERE=$(cd "$(dirname "$0")" && pwd)
# Per-input limits: a single input running 10 s, or a run growing past
# 2 GiB, is a fault of its own (a hang or runaway allocation).
TIMEOUT_PER_INPUT=${FUZZ_TIMEOUT:-10}
RSS_LIMIT_MB=${FUZZ_RSS_MB:-2048}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pmdc-fuzz.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM

failed=""
ran=0
for bin in "$DIR"/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  target=${name#fuzz_}
  # The committed seeds stay as they are: new inputs go to a scratch copy.
  mkdir -p "$WORK/$target/corpus" "$WORK/$target/artifacts"
  if [ -d "$HERE/corpus/$target" ]; then
    cp "$HERE/corpus/$target"/* "$WORK/$target/corpus/" 2>/dev/null || true
  fi
  dict=""
  [ -f "$HERE/$target.dict" ] && dict="-dict=$HERE/$target.dict"
  echo "fuzz: $target for ${SECONDS_PER_TARGET}s"
  # shellcheck disable=SC2086
  "$bin" -max_total_time="$SECONDS_PER_TARGET" -timeout="$TIMEOUT_PER_INPUT" \
    -rss_limit_mb="$RSS_LIMIT_MB" -print_final_stats=1 $dict \
    -artifact_prefix="$WORK/$target/artifacts/" "$WORK/$target/corpus" \
    >"$WORK/$target/log" 2>&1
  rc=$?
  ran=$((ran + 1))
  tail -n 12 "$WORK/$target/log" | grep -E 'stat::number_of_executed_units|stat::peak_rss_mb|Done' || true
  if [ "$rc" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$WORK/$target/log"; then
    echo "fuzz: $target FAILED (exit $rc)"
    grep -m 40 -E 'ERROR|runtime error|SUMMARY|#[0-9]+ 0x|Test unit written' "$WORK/$target/log"
    # Keep what reproduces it where it can be picked up.
    mkdir -p "$DIR/artifacts"
    cp "$WORK/$target/artifacts"/* "$DIR/artifacts/" 2>/dev/null || true
    cp "$WORK/$target/log" "$DIR/artifacts/$target.log"
    failed="$failed $target"
  fi
done
if [ "$ran" -eq 0 ]; then
  echo "fuzz: no targets in $DIR" >&2
  exit 1
fi
if [ -n "$failed" ]; then
  echo "fuzz: failures:$failed (inputs and logs in $DIR/artifacts)"
  exit 1
fi
echo "fuzz: $ran targets ran clean"
