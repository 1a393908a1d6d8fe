#!/usr/bin/env bash
# Round figures: the report of one herd table of HERDS herds × YEARS periods against the
# export of HERDS data files on one thread to PDF charts in a folder, each run as whole
# processes by bench_process (median, best, peak memory), alternating so that the
# machine's load falls on both alike.
#
#   bench/round_bench.sh BUILD_DIR [HERDS] [YEARS] [ROUNDS]
set -euo pipefail

build=$1
count=${2:-200}
years=${3:-5}
rounds=${4:-3}
program=$build/src/velmorquin

# shellcheck source=herds.sh
source "$(dirname "$0")/herds.sh"
herd_work "$count" 7 30

# The table's values vary by herd and year as the data files' do, so that herds differ
# in marks, changes and ranks, and some go beyond twice a goal.
awk -v herds="$count" -v years="$years" 'BEGIN {
  print "牧場名,年度,平均搾乳日数,平均乾乳日数,平均分娩間隔,平均初産月齢,平均空胎日数,受胎までに要した平均受精回数,分娩後初回受精平均日数,未経産牛初回受精平均月齢"
  for (h = 1; h <= herds; h++)
    for (y = 0; y < years; y++)
      printf "牧場%d,%d,%d,%d,%d,%.1f,%d,%.1f,%d,%.1f\n", h, 2022 + y, 150 + (h + y) % 40, 55 + (h * 3 + y) % 12,
        360 + (h + 7 * y) % 50, 23 + (h % 5) * 0.4, 90 + ((h + y) % 7) * 30, 1.5 + ((h + y) % 6) * 0.1,
        70 + (h + y) % 25, 14 + (h % 4) * 0.5
}' >"$work/table.csv"

timed() {
  "$build/bench/bench_process" 11 "$@" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
}

for round in $(seq 1 "$rounds"); do
  echo "round $round: report of a table of $count herds × $years periods:"
  timed "$program" --report "$work/round.pdf" "$work/table.csv"
  echo "round $round: --threads 1 --export of $count herds to PDF:"
  timed "$program" --export "$work/charts" --format pdf --threads 1 "$work"/herds/*.dat
done
pages=$(pdfinfo "$work/round.pdf" | awk '/^Pages:/ { print $2 }')
echo "round: $pages pages, $(stat -c %s "$work/round.pdf") bytes; charts: $(du -sb "$work/charts" | cut -f1) bytes"
