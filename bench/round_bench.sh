#!/usr/bin/env bash
# Round figures: the report of one herd table of HERDS herds × YEARS periods against the
# export of HERDS data files on one thread to PDF charts in a folder, and the same round
# of a table of rates against the built-in set 繁殖率（参考）, each run as whole
# processes by bench_process (median, best, peak memory), alternating so that the
# machine's load falls on both alike. RUNS is how many runs bench_process takes for each
# figure (11 unless given). Each round also reports the same herds over 13 months, whose
# history pages keep a year of months, beside the years' report. BENCH_PROCESS names a
# bench_process of another build, for a BUILD_DIR built without the benchmarks.
#
#   bench/round_bench.sh BUILD_DIR [HERDS] [YEARS] [ROUNDS] [RUNS]
set -euo pipefail

build=$1
count=${2:-200}
years=${3:-5}
rounds=${4:-3}
runs=${5:-11}
bench_process=${BENCH_PROCESS:-$build/bench/bench_process}
program=$build/src/velmorquin

# shellcheck source=herds.sh
source "$(dirname "$0")/herds.sh"
herd_work "$count" 7 30
herd_table "$count" "$years" "$work/table.csv"
herd_month_table "$count" 13 "$work/months.csv"
rate_table "$count" "$years" "$work/rates.csv"

timed() {
  "$bench_process" "$runs" "$@" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
}

for round in $(seq 1 "$rounds"); do
  echo "round $round: report of a table of $count herds × $years periods:"
  timed "$program" --report "$work/round.pdf" "$work/table.csv"
  echo "round $round: report of a table of $count herds × 13 months:"
  timed "$program" --report "$work/months.pdf" "$work/months.csv"
  echo "round $round: --threads 1 --export of $count herds to PDF:"
  timed "$program" --export "$work/charts" --format pdf --threads 1 "$work"/herds/*.dat
  echo "round $round: report of a table of rates of $count herds × $years periods against 繁殖率（参考）:"
  timed "$program" --report "$work/rates.pdf" "$work/rates.csv" --targets 繁殖率（参考）
done
pages=$(pdfinfo "$work/round.pdf" | awk '/^Pages:/ { print $2 }')
echo "round: $pages pages, $(stat -c %s "$work/round.pdf") bytes; charts: $(du -sb "$work/charts" | cut -f1) bytes"
pages=$(pdfinfo "$work/rates.pdf" | awk '/^Pages:/ { print $2 }')
echo "round of rates: $pages pages, $(stat -c %s "$work/rates.pdf") bytes"
