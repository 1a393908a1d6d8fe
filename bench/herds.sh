# The benchmark scripts' start, sourced: a temporary folder with a private runtime
# folder, and herd files in it that differ in their values (copies of the start-up
# fixture; the headers are never read, the values are).
#
#   herd_work COUNT MOD STEP
#
# makes $work (removed at exit), $XDG_RUNTIME_DIR inside it and $work/herds/h1.dat ...
# hCOUNT.dat (none for COUNT 0). The average days in milk and calving interval vary around their targets;
# the days open are 90 + (i % MOD) * STEP, so a large STEP takes some herds beyond twice
# the target, where the chart warns.
herd_work() {
  local count=$1 mod=$2 step=$3 fixture i
  fixture="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/fixtures/datafile-startup.dat"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$work/herds"
  for i in $(seq 1 "$count"); do
    sed -e "16s/.*/$((150 + i % 40))/" -e "20s/.*/$((360 + i % 50))/" -e "24s/.*/$((90 + (i % mod) * step))/" \
      "$fixture" >"$work/herds/h$i.dat"
  done
}

# herd_table HERDS YEARS OUT writes a herd table of HERDS herds × YEARS periods. Its values
# vary by herd and year as the data files' do, so that herds differ in marks, changes and
# ranks, and some go beyond twice a goal.
herd_table() {
  awk -v herds="$1" -v years="$2" 'BEGIN {
    print "牧場名,年度,平均搾乳日数,平均乾乳日数,平均分娩間隔,平均初産月齢,平均空胎日数,受胎までに要した平均受精回数,分娩後初回受精平均日数,未経産牛初回受精平均月齢"
    for (h = 1; h <= herds; h++)
      for (y = 0; y < years; y++)
        printf "牧場%d,%d,%d,%d,%d,%.1f,%d,%.1f,%d,%.1f\n", h, 2022 + y, 150 + (h + y) % 40, 55 + (h * 3 + y) % 12,
          360 + (h + 7 * y) % 50, 23 + (h % 5) * 0.4, 90 + ((h + y) % 7) * 30, 1.5 + ((h + y) % 6) * 0.1,
          70 + (h + y) % 25, 14 + (h % 4) * 0.5
  }' >"$3"
}

# herd_month_table HERDS MONTHS OUT writes the same herds over MONTHS months from 2023年1月,
# so that each herd's history page keeps a year of them.
herd_month_table() {
  awk -v herds="$1" -v months="$2" 'BEGIN {
    print "牧場名,年度,平均搾乳日数,平均乾乳日数,平均分娩間隔,平均初産月齢,平均空胎日数,受胎までに要した平均受精回数,分娩後初回受精平均日数,未経産牛初回受精平均月齢"
    for (h = 1; h <= herds; h++)
      for (y = 0; y < months; y++)
        printf "牧場%d,%d年%d月,%d,%d,%d,%.1f,%d,%.1f,%d,%.1f\n", h, 2023 + int(y / 12), y % 12 + 1,
          150 + (h + y) % 40, 55 + (h * 3 + y) % 12, 360 + (h + 7 * y) % 50, 23 + (h % 5) * 0.4,
          90 + ((h + y) % 7) * 30, 1.5 + ((h + y) % 6) * 0.1, 70 + (h + y) % 25, 14 + (h % 4) * 0.5
  }' >"$3"
}

# rate_table HERDS YEARS OUT writes a herd table of the same size for the built-in set
# 繁殖率（参考）: its seven items' columns, values varying by herd and year so that herds
# differ in marks, changes and ranks, and some rates fall below half their goal.
rate_table() {
  awk -v herds="$1" -v years="$2" 'BEGIN {
    print "牧場名,年度,21日妊娠率,発情発見率,受胎率,初回受胎率,空胎150日超の牛の割合,平均空胎日数,分娩後初回受精平均日数"
    for (h = 1; h <= herds; h++)
      for (y = 0; y < years; y++)
        printf "牧場%d,%d,%.1f,%d,%d,%d,%.1f,%d,%d\n", h, 2022 + y, 8 + ((h + y) % 16) * 1.1, 35 + (h * 3 + y) % 45,
          22 + (h + 7 * y) % 35, 25 + (h + y) % 40, 5 + ((h + y) % 7) * 3, 90 + ((h + y) % 7) * 15, 60 + (h + y) % 45
  }' >"$3"
}
