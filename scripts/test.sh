#!/usr/bin/env bash
# Sets up the machine, builds Velmorquin and runs every test; builds the benchmarks; then
# runs the tests again under AddressSanitizer and UndefinedBehaviorSanitizer, each fuzz
# target for a minute, and the format and clang-tidy checks. Any failure stops the run
# with its stage named.
#
#   bash scripts/test.sh              everything, in the order below
#   bash scripts/test.sh tidy format  only the named stages (after the first three have run once)
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=60
stage=""
durations=()

on_exit() {
  local rc=$?
  if [ "$rc" -ne 0 ] && [ -n "$stage" ]; then
    echo "test.sh: stage '$stage' failed (exit $rc)" >&2
  fi
}
trap on_exit EXIT

run_stage() {
  stage=$1
  local start=$SECONDS
  echo "== $stage"
  "stage_$1"
  local took=$((SECONDS - start))
  durations+=("$(printf '%-14s %5d s' "$stage" "$took")")
  echo "== $stage: ${took} s"
  stage=""
}

stage_setup() {
  bash scripts/setup.sh
}

stage_build() {
  cmake --preset default
  cmake --build --preset default
}

# The program as it ships: Release, warnings as errors, and no Qt Test to be found.
stage_release_build() {
  cmake --preset release >build/release-configure.log 2>&1 || { cat build/release-configure.log; return 1; }
  cmake --build --preset release
}

# The install test checks the package with lintian, which nothing else needs; it runs
# only when asked for, since it installs the package into the machine's /usr.
stage_tests() {
  bash scripts/setup.sh package
  VELMORQUIN_INSTALL_TEST=1 ctest --preset default
}

# The benchmarks are built in their own tree, so that they keep compiling; they are
# timed by hand, never here.
stage_bench_build() {
  bash scripts/setup.sh bench
  cmake --preset bench >build/bench-configure.log 2>&1 || { cat build/bench-configure.log; return 1; }
  cmake --build --preset bench
}

# The sanitizer tree and the fuzz tree are independent, so they build side by side,
# each with ninja's own job count; their logs are shown only when a build fails.
stage_instrumented_build() {
  mkdir -p build
  cmake --preset asan >build/asan-configure.log 2>&1 || { cat build/asan-configure.log; return 1; }
  cmake --preset fuzz >build/fuzz-configure.log 2>&1 || { cat build/fuzz-configure.log; return 1; }
  cmake --build --preset asan >build/asan-build.log 2>&1 &
  local asan_pid=$!
  cmake --build --preset fuzz --target fuzzers >build/fuzz-build.log 2>&1 &
  local fuzz_pid=$!
  local failed=0
  if ! wait "$asan_pid"; then
    cat build/asan-build.log
    failed=1
  fi
  if ! wait "$fuzz_pid"; then
    cat build/fuzz-build.log
    failed=1
  fi
  return "$failed"
}

# Every report is fatal: the first error aborts the test, and leaks are reported at exit.
stage_sanitizer_tests() {
  ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1" \
  UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1" \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
    ctest --preset asan
}

# Each target runs from its seeds in fuzz/corpus/<name> for a bounded time. New inputs
# go to build/fuzz/grown, never into the repository; a crash leaves its
# input in build/fuzz/artifacts and fails the stage.
stage_fuzz() {
  local list=build/fuzz/fuzz/targets.txt
  [ -s "$list" ] || { echo "no fuzz targets in $list" >&2; return 1; }
  mkdir -p build/fuzz/artifacts
  local name options
  while read -r name options; do
    [ -n "$name" ] || continue
    local work=build/fuzz/grown/$name
    mkdir -p "$work"
    echo "-- fuzz_$name for ${fuzz_seconds} s"
    ASAN_OPTIONS="detect_leaks=1" \
      "build/fuzz/fuzz/fuzz_$name" -max_total_time="$fuzz_seconds" -print_final_stats=1 $options \
      -artifact_prefix="build/fuzz/artifacts/$name-" "$work" "fuzz/corpus/$name" \
      >"build/fuzz/$name.log" 2>&1 || { tail -n 60 "build/fuzz/$name.log"; return 1; }
    grep -E '^stat::number_of_executed_units' "build/fuzz/$name.log" || true
  done <"$list"
}

source_files() {
  find src tests bench fuzz tools -type f \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | sort
}

# Fails when $1 lists any file with findings.
judge_findings() {
  local failed_list=$1 check=$2 f
  while read -r f; do
    [ -n "$f" ] && echo "$check: $f has findings" >&2
  done <"$failed_list"
  [ ! -s "$failed_list" ]
}

stage_format() {
  local out=build/static/format
  rm -rf "$out" && mkdir -p "$out"
  : >"$out/failed"
  local f
  while read -r f; do
    clang-format --dry-run --Werror "$f" 2>>"$out/report" || echo "$f" >>"$out/failed"
  done < <(source_files)
  cat "$out/report"
  judge_findings "$out/failed" clang-format
}

# Over every source file of src/ in the default build, with that build's flags; headers
# are checked through the files that include them.
stage_tidy() {
  local db=build/default out=build/static/tidy
  [ -f "$db/compile_commands.json" ] || { echo "no $db/compile_commands.json: run the build stage" >&2; return 1; }
  rm -rf "$out" && mkdir -p "$out"
  : >"$out/failed"
  sed -n 's|^ *"file": "\(.*\)",\{0,1\}$|\1|p' "$db/compile_commands.json" | sed "s|^$PWD/||" \
    | { grep -E '^src/.*\.cpp$' || true; } | sort -u >"$out/files"
  [ -s "$out/files" ] || { echo "no sources of src/ in $db/compile_commands.json" >&2; return 1; }
  xargs -P "$(nproc)" -I{} sh -c \
    'log="$2/$(echo "$3" | tr / _).log"; clang-tidy-14 -p "$1" --quiet "$3" >"$log" 2>&1 || echo "$3" >>"$2/failed"' \
    _ "$db" "$out" {} <"$out/files"
  sort -o "$out/failed" "$out/failed"
  local f
  while read -r f; do
    [ -n "$f" ] && cat "$out/$(echo "$f" | tr / _).log"
  done <"$out/failed"
  echo "clang-tidy: $(wc -l <"$out/files") files checked"
  judge_findings "$out/failed" clang-tidy
}

all_stages=(setup build release_build tests bench_build instrumented_build sanitizer_tests fuzz format tidy)
if [ "$#" -gt 0 ]; then
  stages=("$@")
else
  stages=("${all_stages[@]}")
fi

total_start=$SECONDS
for s in "${stages[@]}"; do
  declare -F "stage_$s" >/dev/null || { echo "test.sh: no stage '$s' (stages: ${all_stages[*]})" >&2; exit 2; }
  run_stage "$s"
done

echo "== durations"
printf '%s\n' "${durations[@]}"
echo "total          $(printf '%5d' $((SECONDS - total_start))) s"
