#!/usr/bin/env bash
# Prints a chart twice and then a report through real CUPS queues and checks the pages
# that come out.
#
# Usage: cups_print_test.sh TEST_PRINTING_EXECUTABLE
#
# Starts a private cupsd (its own configuration, spool, state and socket, all in a
# temporary folder), adds two cups-pdf queues, the first the default, and prints
# through the program's printing code: the first print chooses the other queue in its
# dialog, the second keeps it, a third page of a grey picture follows and a report last.
# A round follows, and a second round stopped after its first herd, which must send nothing.
# All jobs must reach the queue that is not the default. The charts and the report must
# come out as vectors and text, named after their titles, the grey picture where the
# image print put it, and the report whole after the prints before it.
# cups-pdf reads only the system's cups-pdf.conf, so the PDFs land where that puts
# them (the job owner's ~/PDF); they are found by a title of their own and removed. Exits 77, which CTest reports as skipped, when this cannot run
# here: not root, CUPS or cups-pdf missing, or a daemon that does not come up.
set -u

readonly skip_code=77
readonly queue=VelmorquinPDF
readonly other_queue=VelmorquinPDF2
readonly ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
readonly backend=/usr/lib/cups/backend/cups-pdf
readonly pdf_conf=/etc/cups/cups-pdf.conf
readonly queue_log=/var/log/cups/cups-pdf-${queue}_log
readonly other_queue_log=/var/log/cups/cups-pdf-${other_queue}_log

printer_test=${1:-}
work=""
cupsd_pid=""
out_dir=""
made_out_dir=0
had_queue_log=1 # until looked at: never remove a log this run did not make
had_other_queue_log=1
title="velmorquin-cups-$$-${RANDOM}"

skip() {
  echo "skipped: $*"
  exit "$skip_code"
}

fail() {
  echo "FAILED: $*"
  if [ -n "$work" ] && [ -r "$work/log/error_log" ]; then
    echo "--- last lines of the daemon's log"
    tail -n 25 "$work/log/error_log"
  fi
  exit 1
}

cups() {
  CUPS_SERVER="$work/cups.sock" timeout 15 "$@"
}

cleanup() {
  if [ -n "$cupsd_pid" ]; then
    cups lpadmin -x "$queue" >/dev/null 2>&1
    cups lpadmin -x "$other_queue" >/dev/null 2>&1
    kill "$cupsd_pid" 2>/dev/null
    for _ in $(seq 50); do
      kill -0 "$cupsd_pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -9 "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  if [ -n "$out_dir" ]; then
    rm -f "$out_dir/Velmorquin_-_$title"*.pdf
    [ "$made_out_dir" = 1 ] && rmdir "$out_dir" 2>/dev/null
  fi
  [ "$had_queue_log" = 0 ] && rm -f "$queue_log"
  [ "$had_other_queue_log" = 0 ] && rm -f "$other_queue_log"
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

[ -x "$printer_test" ] || fail "no printing test executable given (got '$printer_test')"
[ "$(id -u)" -eq 0 ] || skip "starting cupsd and the cups-pdf backend needs root"
for tool in cupsd lpadmin lpstat pdfinfo pdfimages pdftotext pdftoppm timeout getent; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[ -r "$ppd" ] || skip "$ppd is missing (printer-driver-cups-pdf)"
[ -x "$backend" ] || skip "$backend is missing (printer-driver-cups-pdf)"

# Where cups-pdf writes a job of root's: its "Out" setting, ~/PDF unless changed.
home=$(getent passwd root | cut -d: -f6)
out_setting=$(sed -n 's/^[[:space:]]*Out[[:space:]]\+//p' "$pdf_conf" 2>/dev/null | tail -n 1)
out_setting=${out_setting:-/var/spool/cups-pdf/\$\{USER\}}
out_dir=${out_setting//\$\{HOME\}/$home}
out_dir=${out_dir//\$\{USER\}/root}
[ -d "$out_dir" ] || made_out_dir=1
[ -e "$queue_log" ] || had_queue_log=0
[ -e "$other_queue_log" ] || had_other_queue_log=0

work=$(mktemp -d "${TMPDIR:-/tmp}/velmorquin-cups.XXXXXX") || skip "cannot make a temporary folder"
# Filters run as the lp user and must reach the spool inside.
chmod 755 "$work"
mkdir -p "$work/etc" "$work/spool" "$work/tmp" "$work/cache" "$work/state" "$work/log"
chmod 1777 "$work/tmp"

cat >"$work/etc/cupsd.conf" <<EOF
Listen $work/cups.sock
LogLevel info
# The documents as the program sent them stay in the spool, for their text.
PreserveJobFiles Yes
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
EOF
cat >"$work/etc/cups-files.conf" <<EOF
SystemGroup root
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
Printcap $work/printcap
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
EOF

cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!

for _ in $(seq 50); do
  kill -0 "$cupsd_pid" 2>/dev/null || break
  [ -S "$work/cups.sock" ] && cups lpstat -r 2>/dev/null | grep -q 'is running' && break
  sleep 0.2
done
if ! kill -0 "$cupsd_pid" 2>/dev/null || ! cups lpstat -r 2>/dev/null | grep -q 'is running'; then
  cat "$work/log/cupsd.out" 2>/dev/null
  tail -n 10 "$work/log/error_log" 2>/dev/null
  skip "cupsd did not start"
fi

for q in "$queue" "$other_queue"; do
  cups lpadmin -p "$q" -E -v cups-pdf:/ -P "$ppd" 2>&1 | grep -v 'drivers are deprecated'
  cups lpstat -p "$q" >/dev/null 2>&1 || fail "the queue $q was not added"
done
cups lpadmin -d "$queue" || fail "$queue could not be made the default"
cups lpstat -d 2>/dev/null | grep -q ": $queue\$" || fail "$queue is not the default"

result=$(CUPS_SERVER="$work/cups.sock" VELMORQUIN_PRINT_QUEUE="$queue" VELMORQUIN_PRINT_OTHER_QUEUE="$other_queue" \
  VELMORQUIN_PRINT_TITLE="$title" timeout 60 "$printer_test" cupsQueue 2>&1)
echo "$result"
echo "$result" | grep -q '^PASS   : TestPrinting::cupsQueue()' || fail "printing to $other_queue failed"

# The jobs are done when no unfinished job is left on either queue; then the PDFs are complete.
deadline=$((SECONDS + 60))
while [ -n "$(cups lpstat -W not-completed -o 2>/dev/null)" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the jobs did not finish within 60 seconds"
  sleep 0.5
done
jobs_on() {
  cups lpstat -W all -o "$1" 2>/dev/null | grep -c "^$1-"
}
[ "$(jobs_on "$other_queue")" = 5 ] || fail "$other_queue got $(jobs_on "$other_queue") jobs, not the five (the stopped round sends none)"
[ "$(jobs_on "$queue")" = 0 ] || fail "the default queue $queue got $(jobs_on "$queue") jobs, not none"

for n in 1 2 3 4; do
  pdf=""
  # cups-pdf names the file after the job's title, "Velmorquin - " and the page's.
  while [ -z "$pdf" ]; do
    pdf=$(find "$out_dir" -maxdepth 1 -name "Velmorquin_-_$title-$n*.pdf" -print -quit 2>/dev/null)
    [ -n "$pdf" ] && break
    [ "$SECONDS" -lt "$deadline" ] || fail "no PDF named Velmorquin_-_$title-$n* appeared in $out_dir"
    sleep 0.5
  done
  pages=$(timeout 30 pdfinfo "$pdf" 2>/dev/null | sed -n 's/^Pages:[[:space:]]*//p')
  [ "$pages" = 1 ] || fail "$pdf has '${pages}' pages, not 1"
  if [ "$n" = 3 ]; then
    square=$(CUPS_SERVER="$work/cups.sock" VELMORQUIN_PRINT_OTHER_QUEUE="$other_queue" VELMORQUIN_PRINTED_PDF="$pdf" \
      timeout 60 "$printer_test" cupsSquare 2>&1)
    echo "$square" | grep -E 'square at|FAIL|Loc'
    echo "$square" | grep -q '^PASS   : TestPrinting::cupsSquare()' || fail "the picture is not where the image print put it"
  else
    # pdfimages lists two header lines and then one line an image.
    images=$(timeout 30 pdfimages -list "$pdf" 2>/dev/null | wc -l)
    [ "$images" = 2 ] || fail "$pdf holds $((images - 2)) raster images, not none"
    # The queue's filters turn the page into PostScript and back, which keeps the glyphs
    # but not what they stand for; the document as sent still says it.
    sent="$work/spool/$(printf 'd%05d-001' "$n")"
    [ -r "$sent" ] || fail "the spool kept no document $sent"
    images=$(timeout 30 pdfimages -list "$sent" 2>/dev/null | wc -l)
    [ "$images" = 2 ] || fail "the document sent holds $((images - 2)) raster images, not none"
    text=$(timeout 30 pdftotext "$sent" - 2>/dev/null)
    echo "$text" | grep -qF "$title-$n" || fail "the title $title-$n is not text in $sent: $(echo "$text" | head -c 300)"
  fi
  if [ "$n" = 4 ]; then
    # Text that is in the document can still be cut away: the page as it came out must show it.
    report=$(VELMORQUIN_PRINTED_PDF="$pdf" timeout 60 "$printer_test" cupsReport 2>&1)
    echo "$report" | grep -E 'report whole|FAIL|Loc'
    echo "$report" | grep -q '^PASS   : TestPrinting::cupsReport()' || fail "the report printed after the charts is not whole"
  fi
done
# The round, the fifth job: every page, its title, as vectors and text, as it was sent.
round_pages=$(echo "$result" | sed -n 's/.*round of \([0-9]*\) pages.*/\1/p')
[ -n "$round_pages" ] || fail "the test did not say how many pages the round has"
sent="$work/spool/d00005-001"
[ -r "$sent" ] || fail "the spool kept no document $sent"
info=$(timeout 30 pdfinfo "$sent" 2>/dev/null)
echo "$info" | grep -q "^Pages: *$round_pages\$" || fail "the round sent has not its $round_pages pages: $info"
echo "$info" | grep -q '^Title: *Velmorquin - 巡回レポート$' || fail "the round sent is not titled as its job: $info"
echo "$info" | grep -q '^Page size: .*(A4)' || fail "the round sent is not on A4: $info"
images=$(timeout 30 pdfimages -list "$sent" 2>/dev/null | wc -l)
[ "$images" = 2 ] || fail "the round sent holds $((images - 2)) raster images, not none"
timeout 30 pdftotext "$sent" - 2>/dev/null | grep -qF 'さくら' || fail "the round sent does not name its herds as text"
echo "round: $round_pages pages, one job"
echo "printed four times through $other_queue, the queue chosen first, not the default $queue: 1 page each,"
echo "the charts and the report as vectors with their titles as text, the picture in the image print's place,"
echo "the report with its heading, date and chart; the round as one job of every page, the stopped round not at all"
exit 0

