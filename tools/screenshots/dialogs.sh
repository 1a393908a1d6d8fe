#!/usr/bin/env bash
# Grabs the save dialog and the print dialog of the real program on a private X server,
# as a user meets them: Ctrl+S in the input view, then Ctrl+P in the chart view.
#
# usage: tools/screenshots/dialogs.sh <velmorquin executable> <folder for the PNGs>
# SHOT_LOCALE picks the locale (C.UTF-8 unless set).
set -euo pipefail

program=$1
out=$2
shot=dialogs.sh
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

# Grabs the window once it is up and has painted, then presses Escape in it.
grab_dialog() {
  local name=$1 file=$2
  wait_for 10 has_window "$name" || fail "no window named $name"
  sleep 0.8
  import -window "$(window_named "$name")" "$out/$file"
  xdotool key --clearmodifiers Escape
  wait_for 10 bash -c "! xdotool search --onlyvisible --name '$name' >/dev/null 2>&1" || fail "$name stayed open"
}

# The file dialog opens in the current folder: a home with a few data files in it.
mkdir -p "$work/home/herds"
cd "$work/home/herds"
for name in 北牧場.dat 南牧場.dat 2024年.out; do
  printf '#  Velmorquin\r\n' >"$name"
done

start_main_window

xdotool key --clearmodifiers ctrl+s
grab_dialog '^名前を付けて保存$' save-dialog.png

# "次へ >>" sits at 2760, 6960 twips, 975 x 375, at 15 twips a pixel, below the 18 px
# menu bar: its centre is 216, 494 in the window.
xdotool mousemove --window "$main" 216 494 click 1
sleep 0.5
xdotool key --clearmodifiers ctrl+p
grab_dialog '^印刷$' print-dialog.png

echo "dialogs.sh: wrote $out/save-dialog.png and $out/print-dialog.png"
