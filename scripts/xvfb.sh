# A private X server and a private copy of the program for the scripts that drive the
# real window (tests/e2e_startup.sh, tools/screenshots/dialogs.sh, bench/startup_xvfb.sh,
# scripts/compare-outputs.sh). Sourced, not run:
#
#   source scripts/xvfb.sh
#   xvfb_start "$work" [WxHxD] || fail "..."    # exports DISPLAY, sets xvfb_pid
#   private_program "$work" "$program"           # copies it to $work/program/velmorquin
#   ...
#   "$work/program/velmorquin" & app_pid=$!
#   trap 'stop_app; xvfb_stop; rm -rf "$work"' EXIT

xvfb_pid=""
app_pid=""

# Runs a check every 50 ms until it holds or `seconds` have passed.
wait_for() {
  local tries=$(($1 * 20))
  shift
  while [ "$tries" -gt 0 ]; do
    if "$@"; then return 0; fi
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}

# Starts Xvfb on a free display (it writes the number it took to the pipe) and waits
# until the display answers. Servers that start side by side can race for a number and
# the loser exits, so a server that ends before it is ready is started again. Its log is
# $work/xvfb.log.
xvfb_start() {
  local work=$1 screen=${2:-1024x768x24} attempt
  for attempt in 1 2 3 4 5; do
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
      3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 10 xvfb_settled "$work" || true
    if grep -qs . "$work/display" && kill -0 "$xvfb_pid" 2>/dev/null; then
      DISPLAY=":$(head -n1 "$work/display")"
      export DISPLAY
      wait_for 10 xwininfo -root >/dev/null 2>&1
      return
    fi
    xvfb_stop
    sleep "0.$attempt"
  done
  return 1
}
# The server has written its display number, or has ended without one.
xvfb_settled() {
  grep -qs . "$1/display" || ! kill -0 "$xvfb_pid" 2>/dev/null
}

# Whether window $1 has the keyboard focus.
has_focus() {
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# Whether a popup of the program, an open menu, is up: a visible window of class $1
# other than window $2 that is drawn without the window manager (override-redirect).
popup_shown() {
  local id
  for id in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
    if [ "$id" != "$2" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes'; then
      return 0
    fi
  done
  return 1
}

# Opens the File menu of window $1 (program class $2) by keyboard and chooses the item
# whose access key is $3, each key once the window or the menu it needs is there; a
# fourth argument names a screenshot of the open menu. Returns 1, saying which, when
# the focus or the menu does not come.
choose_from_file_menu() {
  local window=$1 class=$2 key=$3 menu_shot=${4:-}
  xdotool windowfocus --sync "$window"
  wait_for 10 has_focus "$window" || { echo "the window did not take the focus" >&2; return 1; }
  xdotool key --clearmodifiers alt+f
  wait_for 10 popup_shown "$class" "$window" || { echo "the File menu did not open" >&2; return 1; }
  if [ -n "$menu_shot" ]; then import -window root "$menu_shot"; fi
  xdotool key --clearmodifiers "$key"
}

# Ends the program started as $app_pid, if it still runs.
stop_app() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
  fi
}

xvfb_stop() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}

# A fresh copy of the program, so that the settings file beside it is its own, and a
# home and runtime folder of its own. The caller picks the locale.
private_program() {
  local work=$1 program=$2
  mkdir -p "$work/program" "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
  cp "$program" "$work/program/velmorquin"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
  export QT_QPA_PLATFORM=xcb
  unset VELMORQUIN_STARTUP_BENCH
}
