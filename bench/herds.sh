# Herd files for the benchmark scripts, sourced: copies of the start-up fixture that
# differ in their values (the headers are never read, the values are).
#
#   write_herds FOLDER COUNT MOD STEP
#
# writes FOLDER/h1.dat ... hCOUNT.dat. The average days in milk and calving interval
# vary around their targets; the days open are 90 + (i % MOD) * STEP, so a large STEP
# takes some herds beyond twice the target, where the chart warns.
write_herds() {
  local folder=$1 count=$2 mod=$3 step=$4
  local fixture
  fixture="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/fixtures/datafile-startup.dat"
  mkdir -p "$folder"
  for i in $(seq 1 "$count"); do
    sed -e "16s/.*/$((150 + i % 40))/" -e "20s/.*/$((360 + i % 50))/" -e "24s/.*/$((90 + (i % mod) * step))/" \
      "$fixture" >"$folder/h$i.dat"
  done
}
