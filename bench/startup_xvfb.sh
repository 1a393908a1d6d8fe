#!/usr/bin/env bash
# Runs bench_startup on a private X server. It watches the programs from outside, so
# there is no headless run: an offscreen window is seen by nobody.
#
# usage: bench/startup_xvfb.sh <build folder> [runs]
set -euo pipefail

build=$1
runs=${2:-21}
# shellcheck source=../scripts/xvfb.sh
source "$(dirname "$0")/../scripts/xvfb.sh"

work=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$work"' EXIT

mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work" LC_ALL=C.UTF-8

xvfb_start "$work" || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
QT_QPA_PLATFORM=xcb \
  "$build/bench/bench_startup" "$build/src/velmorquin" "$build/bench/bench_bare_window" "$runs"
