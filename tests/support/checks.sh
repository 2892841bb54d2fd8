# Shared by the shell tests: counted checks, a bounded wait, a skip that CI
# does not allow, and the summary line. Sourced.

failures=0
checks=0

check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  checks=$((checks + 1))
  if "$@"; then
    echo "ok - $what"
  else
    echo "not ok - $what"
    failures=$((failures + 1))
  fi
}

wait_for() {  # wait_for SECONDS COMMAND...: true once the command succeeds
  local tries=$(($1 * 20))
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# Skipped only where a tool the test needs is missing; in CI that is a failure.
skip() {
  if [ "${CI:-}" = "true" ]; then
    echo "FAIL (CI=true, so not skipped): $1"
    exit 1
  fi
  echo "SKIP: $1"
  exit 77
}

finish() {
  echo "$((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
}
