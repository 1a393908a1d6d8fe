#!/usr/bin/env bash
# Reads the window as a screen reader does: the program on a private X server (xcb,
# since the offscreen platform has no accessibility bridge) on a private session bus,
# its tree read over AT-SPI by tests/atspi_tree.py. Exits 77, which CTest reports as
# skipped, when a piece is missing.
#
# Usage: atspi_test.sh PROGRAM
set -u

program=${1:-}
here=$(dirname "$0")
[ -x "$program" ] || { echo "FAILED: no program given (got '$program')"; exit 1; }
for tool in Xvfb xwininfo dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/setup.sh installs it)"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "skipped: at-spi2-core is missing"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is missing"; exit 77; }

source "$here/../scripts/xvfb.sh"
work=$(mktemp -d)
trap 'stop_app; xvfb_stop; rm -rf "$work"' EXIT

xvfb_start "$work" 1024x768x24 || { echo "skipped: no display from Xvfb"; exit 77; }
private_program "$work" "$program"
export LC_ALL=C.UTF-8 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export VELMORQUIN_ATSPI_PROGRAM="$work/program/velmorquin" VELMORQUIN_ATSPI_TREE="$here/atspi_tree.py"

# One session bus for the program, the accessibility bus it starts and the reader.
dbus-run-session -- bash -c '
  "$VELMORQUIN_ATSPI_PROGRAM" >"'"$work"'/program.log" 2>&1 &
  app=$!
  /usr/bin/python3 "$VELMORQUIN_ATSPI_TREE"
  status=$?
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  exit $status
'
status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || { echo "--- the program's output"; cat "$work/program.log"; }
exit "$status"
