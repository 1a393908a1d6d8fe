#!/usr/bin/env bash
# Report figures: a report of 100 herds against the same 100 herds exported one thread
# to PDF charts in a folder, each run as whole processes by bench_process (median, best,
# peak memory), alternating so that the machine's load falls on both alike.
#
#   bench/report_bench.sh BUILD_DIR [HERDS] [ROUNDS]
set -euo pipefail

build=$1
count=${2:-100}
rounds=${3:-3}
program=$build/src/velmorquin

# Some herds go beyond twice a target, so that the pages carry marks and warnings as
# real ones do.
# shellcheck source=herds.sh
source "$(dirname "$0")/herds.sh"
herd_work "$count" 7 30

# The export names each warned herd on standard error; only a failure is worth showing.
timed() {
  "$build/bench/bench_process" 11 "$@" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
}

# A build from before the report only gives the export's figures.
"$program" --help >"$work/help"
grep -q -- --report "$work/help" && has_report=yes || has_report=no

for round in $(seq 1 "$rounds"); do
  if [ "$has_report" = yes ]; then
    echo "round $round: report of $count herds:"
    timed "$program" --report "$work/report.pdf" "$work"/herds/*.dat
  fi
  echo "round $round: --threads 1 --export of $count herds to PDF:"
  timed "$program" --export "$work/charts" --format pdf --threads 1 "$work"/herds/*.dat
done
[ -f "$work/report.pdf" ] || exit 0
pages=$(pdfinfo "$work/report.pdf" | awk '/^Pages:/ { print $2 }')
echo "report: $pages pages, $(stat -c %s "$work/report.pdf") bytes; charts: $(du -sb "$work/charts" | cut -f1) bytes"
