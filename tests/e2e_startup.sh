#!/usr/bin/env bash
# Starts the real program on a private X server as a user would: the splash comes first,
# then the main window in its input view; closing it from the File menu by keyboard keeps
# its position, and the next start opens there.
#
# usage: e2e_startup.sh <velmorquin executable> [folder for screenshots]
set -euo pipefail

program=$1
shots=${2:-}
if [ -n "$shots" ]; then mkdir -p "$shots"; fi

for tool in Xvfb xdotool xwininfo import; do
  if ! command -v "$tool" >/dev/null; then
    echo "e2e_startup: $tool is missing (scripts/setup.sh installs it)"
    exit 77
  fi
done

# shellcheck source=../scripts/xvfb.sh
source "$(dirname "$0")/../scripts/xvfb.sh"

work=$(mktemp -d)
trap 'stop_app; xvfb_stop; rm -rf "$work"' EXIT

fail() {
  echo "e2e_startup: FAIL: $*"
  exit 1
}

screen_w=1024
screen_h=768
xvfb_start "$work" "${screen_w}x${screen_h}x24" || fail "no display from Xvfb: $(cat "$work/xvfb.log")"
private_program "$work" "$program"
ini="$work/program/velmorquin.ini"
export LC_ALL=C.UTF-8

title='Velmorquin(年間管理情報)'
# The main window's width in the input view: 4035 twips less the 90 of a border that
# no window manager draws here, at 15 twips a pixel.
input_width=263

main_window() {
  xdotool search --onlyvisible --name "^Velmorquin\\(年間管理情報\\)\$" 2>/dev/null | head -n1
}
# The splash: a visible 320 x 240 window of the program without a title.
splash_window() {
  local id
  for id in $(xdotool search --onlyvisible --class velmorquin 2>/dev/null); do
    if [ "$(geometry "$id" size)" = "320x240" ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
# "position" gives x,y on the screen, "size" gives WxH.
geometry() {
  local info
  info=$(xwininfo -id "$1")
  case $2 in
    position) echo "$(awk '/Absolute upper-left X/ {print $4}' <<<"$info"),$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")" ;;
    size) echo "$(awk '/Width:/ {print $2}' <<<"$info")x$(awk '/Height:/ {print $2}' <<<"$info")" ;;
  esac
}
have_splash() { splash_window >/dev/null; }
have_main() { [ -n "$(main_window)" ]; }
ended() { ! kill -0 "$app_pid" 2>/dev/null; }

# Starts the program, checks the splash and then the main window; prints nothing,
# leaves the main window's id in $main.
start_program() {
  local run=$1
  "$work/program/velmorquin" >"$work/app-$run.log" 2>&1 &
  app_pid=$!
  wait_for 10 have_splash || fail "run $run: no splash"
  local splash
  splash=$(splash_window)
  [ "$(geometry "$splash" position)" = "$(((screen_w - 320) / 2)),$(((screen_h - 240) / 2))" ] \
    || fail "run $run: splash not centred: $(geometry "$splash" position)"
  have_main && fail "run $run: main window shown with the splash"
  if [ -n "$shots" ]; then import -window root "$shots/splash-$run.png"; fi
  wait_for 10 have_main || fail "run $run: no main window"
  main=$(main_window)
  have_splash && fail "run $run: splash still up after the main window"
  local size
  size=$(geometry "$main" size)
  [ "${size%x*}" = "$input_width" ] || fail "run $run: not the input view: $size"
  [ "$(xdotool getwindowname "$main")" = "$title" ] || fail "run $run: caption $(xdotool getwindowname "$main")"
  # The window manager's absence lets the first paint lag the map a little.
  sleep 0.3
  if [ -n "$shots" ]; then import -window root "$shots/main-$run.png"; fi
}

# Closes the program from its File menu by keyboard and waits for it to end.
exit_by_menu() {
  local run=$1
  choose_from_file_menu "$main" velmorquin x "${shots:+$shots/menu-$run.png}" \
    || fail "run $run: no 終了(&X) by keyboard"
  wait_for 10 ended || fail "run $run: the program did not end after 終了(&X)"
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=""
  [ "$rc" -eq 0 ] || fail "run $run: exit status $rc"
}

expect_settings() {
  local left=$1 top=$2
  local want
  want=$(printf '[Left],[Top]\r\n%s,%s\r\n' "$left" "$top" | od -An -c)
  [ -f "$ini" ] || fail "no settings file after the close"
  [ "$(od -An -c <"$ini")" = "$want" ] || fail "settings file: $(od -An -c <"$ini")"
}

# 1: no settings file; the window opens where the system puts it, and the close keeps it.
[ ! -e "$ini" ] || fail "settings file before the first run"
start_program 1
IFS=, read -r x y <<<"$(geometry "$main" position)"
exit_by_menu 1
expect_settings $((x * 15)) $((y * 15))

# 2: a chosen position is restored; moving the window and closing keeps the new place.
printf '[Left],[Top]\r\n3000,2250\r\n' >"$ini"
start_program 2
[ "$(geometry "$main" position)" = "200,150" ] || fail "run 2: opened at $(geometry "$main" position)"
xdotool windowmove --sync "$main" 300 120
at_300_120() { [ "$(geometry "$main" position)" = "300,120" ]; }
wait_for 5 at_300_120 || fail "run 2: window did not move"
exit_by_menu 2
expect_settings 4500 1800

# 3: the next start opens at the moved place.
start_program 3
[ "$(geometry "$main" position)" = "300,120" ] || fail "run 3: opened at $(geometry "$main" position)"
exit_by_menu 3
expect_settings 4500 1800

echo "e2e_startup: ok"
