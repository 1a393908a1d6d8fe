# What every screenshot script here shares: a private X server and a private copy of the
# program, a work folder taken away at the end, and the program's windows found by name.
# Source it after setting `program`, `out` and `shot` (the script's name for messages);
# it leaves $work, fail, window_named, has_window and start_main_window behind.

# shellcheck source=../../scripts/xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

mkdir -p "$out"
work=$(mktemp -d)
trap 'stop_app; xvfb_stop; rm -rf "$work"' EXIT

fail() {
  echo "$shot: $*" >&2
  exit 1
}

xvfb_start "$work" || fail "no display from Xvfb: $(cat "$work/xvfb.log")"
private_program "$work" "$program"
export LC_ALL=${SHOT_LOCALE:-C.UTF-8}

window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }
has_window() { [ -n "$(window_named "$1")" ]; }

# Starts the private program, waits until its main window is up and has painted, and
# gives it the keyboard; $main is that window.
start_main_window() {
  "$work/program/velmorquin" >"$work/app.log" 2>&1 &
  app_pid=$!
  wait_for 15 has_window '^Velmorquin\(' || fail "no main window"
  sleep 1.5
  main=$(window_named '^Velmorquin\(')
  xdotool windowfocus --sync "$main"
}
