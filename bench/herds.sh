# The benchmark scripts' start, sourced: a temporary folder with a private runtime
# folder, and herd files in it that differ in their values (copies of the start-up
# fixture; the headers are never read, the values are).
#
#   herd_work COUNT MOD STEP
#
# makes $work (removed at exit), $XDG_RUNTIME_DIR inside it and $work/herds/h1.dat ...
# hCOUNT.dat. The average days in milk and calving interval vary around their targets;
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
