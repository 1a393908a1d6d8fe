#!/usr/bin/env bash
# Runs bench_startup on a private X server. It watches the programs from outside, so
# there is no headless run: an offscreen window is seen by nobody.
#
# usage: bench/startup_xvfb.sh <build folder> [runs]
set -euo pipefail

build=$1
runs=${2:-21}
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work" LC_ALL=C.UTF-8

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  grep -q . "$work/display" && break
  sleep 0.05
done
grep -q . "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb \
  "$build/bench/bench_startup" "$build/src/velmorquin" "$build/bench/bench_bare_window" "$runs"
