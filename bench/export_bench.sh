#!/usr/bin/env bash
# Headless export figures: 1,000 herd files to BMP on one thread and on every core
# (and that the charts come out the same), and one chart exported as a whole process
# beside a bare Qt program, and a chart as a PNG at two sizes.
#
#   bench/export_bench.sh BUILD_DIR [FILES]
set -euo pipefail

build=$1
count=${2:-1000}
program=$build/src/velmorquin

# shellcheck source=herds.sh
source "$(dirname "$0")/herds.sh"
herd_work "$count" 30 1

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' 
}

best_of() {
  local best="" t
  for _ in 1 2 3; do
    rm -rf "$work/out"
    sync
    t=$(seconds "$@")
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

cores=$(nproc)
one=$(best_of "$program" --export "$work/out" --threads 1 "$work"/herds/*.dat)
cp -r "$work/out" "$work/out1"
all=$(best_of "$program" --export "$work/out" "$work"/herds/*.dat)
diff -r "$work/out1" "$work/out" >/dev/null && same=yes || same=NO
# The same export with one data file: start-up, the first chart and the end, which
# no number of threads shortens. Taking it off both runs leaves the rate at which the
# other charts are drawn.
single=$(best_of "$program" --export "$work/out" --format bmp "$work/herds/h1.dat")
awk -v n="$count" -v one="$one" -v all="$all" -v single="$single" -v cores="$cores" -v same="$same" 'BEGIN {
  printf "%d charts to BMP: 1 thread %.3f s (%.0f charts/s), %d threads %.3f s (%.0f charts/s), speed-up %.1f (0.7 x N = %.1f), identical: %s\n",
    n, one, n / one, cores, all, n / all, one / all, 0.7 * cores, same
  printf "one data file %.1f ms; after the first chart: 1 thread %.0f charts/s, %d threads %.0f charts/s, speed-up %.1f\n",
    single * 1000, (n - 1) / (one - single), cores, (n - 1) / (all - single), (one - single) / (all - single) }'

echo "bare Qt program (offscreen platform only):"
"$build/bench/bench_process" 31 "$build/bench/bench_bare_gui" --no-text
echo "bare Qt program drawing one line of text:"
"$build/bench/bench_process" 31 "$build/bench/bench_bare_gui"
# Each format --help lists for --format.
for format in $("$program" --help | sed -n 's/.*--format <\([^>]*\)>.*/\1/p' | tr '|' ' '); do
  echo "one chart exported to $format:"
  "$build/bench/bench_process" 31 "$program" --export "$work/one.$format" "$work/herds/h1.dat"
done
# --size: a large PNG beside the picture's own size, one whole process each.
for side in 472 2000; do
  echo "one chart exported to a ${side}-pixel png:"
  "$build/bench/bench_process" 31 "$program" --export "$work/one-$side.png" --size "$side" "$work/herds/h1.dat"
done
