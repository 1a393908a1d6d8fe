#!/usr/bin/env bash
# Peak memory (largest resident set, /usr/bin/time) of the headless export at its edges:
# a batch of 3,000 herd files with the default threads and with --threads 400, and one
# chart from a data file as large as the reader takes, its title one line of ASCII; and
# the round report of a herd table of 10,000 herds × 5 periods.
# Given two builds, each figure is taken for both, one run after the other.
#
#   bench/memory_bench.sh BUILD_DIR [OTHER_BUILD_DIR]
set -euo pipefail

builds=("$@")
[ "${#builds[@]}" -ge 1 ] || { echo "usage: $0 BUILD_DIR [OTHER_BUILD_DIR]" >&2; exit 2; }

# shellcheck source=herds.sh
source "$(dirname "$0")/herds.sh"
herd_work 3000 30 1

# The reader's limit as the build states it, in MiB.
limit_mib=$(sed -n 's/.*kLargestReadFile = qint64(\([0-9]*\)) << 20;.*/\1/p' \
  "$(dirname "$0")/../src/files/filereader.h")
fixture="$work/herds/h1.dat"
make_large() {
  local size=$1 out=$2 rest
  # Everything but line 6, the title, which is made as long as the size needs.
  rest=$(($(stat -c %s "$fixture") - $(sed -n 6p "$fixture" | wc -c)))
  { sed -n 1,5p "$fixture"; head -c $((size - rest - 2)) /dev/zero | tr '\0' A; printf '\r\n'; sed -n '7,$p' "$fixture"; } >"$out"
  [ "$(stat -c %s "$out")" -eq "$size" ] || { echo "$out is not $size bytes" >&2; exit 1; }
}
make_large $((limit_mib << 20)) "$work/largest.dat"
make_large $((64 << 20)) "$work/largest-64.dat"
herd_table 10000 5 "$work/round.csv"

# The command's peak in MiB; its own exit status does not matter here.
peak() {
  /usr/bin/time -o "$work/time" -f '%M' "$@" >/dev/null 2>&1 || true
  awk '{ k = $1 } END { printf "%.1f MiB", k / 1024 }' "$work/time"
}

for build in "${builds[@]}"; do
  program=$build/src/velmorquin
  echo "== $build"
  rm -rf "$work/out"
  echo "3,000 files, default threads ($(nproc) CPUs): $(peak "$program" --export "$work/out" "$work"/herds/*.dat)"
  rm -rf "$work/out"
  echo "3,000 files, --threads 400: $(peak "$program" --export "$work/out" --threads 400 "$work"/herds/*.dat)"
  echo "one chart of a ${limit_mib} MiB data file: $(peak "$program" --export "$work/largest.bmp" "$work/largest.dat")"
  echo "one chart of a 64 MiB data file (refused where the limit is lower): $(peak "$program" --export "$work/largest-64.bmp" "$work/largest-64.dat")"
  echo "round report of 10,000 herds × 5 periods: $(peak "$program" --report "$work/round.pdf" "$work/round.csv")"
done
