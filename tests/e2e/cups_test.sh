#!/usr/bin/env bash
# The printout through a real print spooler: a CUPS scheduler of our own in
# a temporary directory, on a socket of its own, with queues whose device is
# a file. pmdc prints to them with lp; each spooled PDF, rendered back by
# pdftoppm, must show the screenshot in colour and the bit image's dots in
# mono. Works as root (the filters then run as lp) and as any other user.
#   cups_test.sh PMDC PAGE_COMPARE SOURCE_DIR
set -u
pmdc=$1
page_compare=$2
demo=$3/examples/demo.dat
# The generic PDF printer of cups-filters: its pdftopdf filter rewrites the
# page on its way to the device, as the spooler does for real printers.
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
. "$(dirname "$0")/../support/checks.sh"

work=""
cupsd_pid=""
watcher_pid=""

cleanup() {
  [ -n "$watcher_pid" ] && kill "$watcher_pid" 2>/dev/null
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT

for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (apt-get install cups cups-client)"
done
command -v lp >/dev/null 2>&1 || skip "lp is missing (apt-get install cups-bsd or cups-client)"
command -v pdftoppm >/dev/null 2>&1 || skip "pdftoppm is missing (apt-get install poppler-utils)"
[ -f "$ppd" ] || skip "the generic PDF printer is missing (apt-get install cups-filters)"

work=$(mktemp -d /tmp/pmdc-cups-XXXXXX)
# As root the scheduler runs its filters as lp, who must reach the spool.
chmod 755 "$work"
mkdir -p "$work/conf" "$work/spool" "$work/cache" "$work/state" "$work/log" "$work/tmp" \
  "$work/out" "$work/run"
chmod 1777 "$work/tmp" "$work/out"

cat >"$work/cupsd.conf" <<CONF
Listen $work/cups.sock
LogLevel info
ErrorPolicy abort-job
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
CONF
# FileDevice lets a queue print into a file; SystemGroup is our own group
# so that the same file works for root and for a user.
cat >"$work/cups-files.conf" <<CONF
ServerRoot $work/conf
RequestRoot $work/spool
CacheDir $work/cache
StateDir $work/state
TempDir $work/tmp
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
Printcap $work/printcap
FileDevice Yes
Sandboxing Relaxed
SystemGroup $(id -gn)
CONF

export CUPS_SERVER=$work/cups.sock
unset PRINTER LPDEST
cupsd -f -c "$work/cupsd.conf" -s "$work/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
# Should this script be killed outright (a test timeout), the scheduler
# must not outlive it.
script_pid=$$
(while kill -0 "$script_pid" 2>/dev/null; do sleep 1; done; kill "$cupsd_pid" 2>/dev/null) \
  >/dev/null 2>&1 &
watcher_pid=$!
running() { lpstat -r 2>/dev/null | grep -q "is running"; }
if ! wait_for 30 running; then
  echo "FAIL: cupsd did not start"
  cat "$work/log/cupsd.out" "$work/log/error_log" 2>/dev/null
  exit 1
fi
echo "cupsd started on $CUPS_SERVER"

# One queue for each printout, each into its own file.
for queue in colour mono; do
  lpadmin -p "pmdc_$queue" -E -v "file://$work/out/$queue.pdf" -P "$ppd" 2>"$work/log/lpadmin.err" ||
    { echo "FAIL: lpadmin: $(cat "$work/log/lpadmin.err")"; exit 1; }
done

job_done() {  # job_done ID: ended, well or not, and out of the queue
  grep -qE "\[Job ${1##*-}\] (Job completed|Job stopped|Job canceled|.*aborted)" \
    "$work/log/error_log" && ! lpstat -o 2>/dev/null | grep -q "^$1 "
}

# print NAME COLOUR: pmdc prints through lp; waits for the job to end.
print() {
  local dir=$work/run/$1
  mkdir -p "$dir"
  (cd "$dir" && printf 'P' | PMDC_DISPLAY=none PMDC_PRINTER="|lp -d pmdc_$1" PMDC_PRINT_FORMAT=pdf \
    PMDC_PRINT_COLOR=$2 PMDC_PAPER=letter PMDC_SCREENSHOT=chart.png "$pmdc" "$demo" >stdout 2>stderr)
  echo $? >"$dir/rc"
  local id
  id=$(sed -n 's/^request id is \([^ ]*\) .*/\1/p' "$dir/stdout")
  echo "$id" >"$dir/job"
  [ -n "$id" ] && wait_for 60 job_done "$id"
}

print colour color
print mono mono
# The bit image of the same motor, for the mono page's dots.
(cd "$work/run/mono" && printf 'P' | PMDC_DISPLAY=none PMDC_PRINTER=dump.prn "$pmdc" "$demo" >/dev/null 2>&1)

for queue in colour mono; do
  dir=$work/run/$queue
  check "$queue: pmdc ends with exit code 0 ($(cat "$dir/stderr"))" [ "$(cat "$dir/rc")" = 0 ]
  id=$(cat "$dir/job")
  check "$queue: lp took the job ($id)" [ -n "$id" ]
  check "$queue: the spooler completed it" grep -q "\[Job ${id##*-}\] Job completed" "$work/log/error_log"
  # The printer's PPD wraps the page in a PJL job header.
  check "$queue: the device file holds a PDF" sh -c "head -c 1024 '$work/out/$queue.pdf' | grep -qa '%PDF-'"
done
check "colour: the spooled page shows the screenshot in print colours" \
  "$page_compare" colour "$work/out/colour.pdf" "$work/run/colour/chart.png"
check "mono: the spooled page shows the bit image dot for dot" \
  "$page_compare" mono "$work/out/mono.pdf" "$work/run/mono/dump.prn"

if [ "$failures" -ne 0 ]; then
  echo "--- scheduler log"
  tail -n 30 "$work/log/error_log"
fi
finish
