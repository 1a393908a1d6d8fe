#!/usr/bin/env bash
# Grabs the herd chooser of the real program on a private X server, as a user meets it:
# the Tools menu's 牛群一覧を開く, the example table typed into the file dialog.
#
# usage: tools/screenshots/herdchooser.sh <velmorquin executable> <folder for the PNG>
# SHOT_LOCALE picks the locale (C.UTF-8 unless set).
set -euo pipefail

program=$1
out=$2
shot=herdchooser.sh
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

# The example table, with a row left out so that the chooser shows that line too.
mkdir -p "$work/home/herds"
table="$work/home/herds/herds.csv"
cp "$here/../../docs/examples/herds.csv" "$table"
printf '北斗牧場,2024,165,61,391,24.6,115,2.0,84,15.2\r\n,2025,150,60,380,24,100,1.8,80,15\r\n' >>"$table"
cd "$work/home/herds"

start_main_window

xdotool key --clearmodifiers alt+t
sleep 0.5
xdotool key --clearmodifiers l
sleep 1.5
# The open dialog has the file name box focused: the table's name and Enter.
xdotool type --delay 20 "$table"
xdotool key --clearmodifiers Return

wait_for 10 has_window '^牛群一覧 - herds.csv$' || fail "no chooser"
sleep 0.8
import -window "$(window_named '^牛群一覧 - herds.csv$')" "$out/herd-chooser.png"
xdotool key --clearmodifiers Escape

echo "herdchooser.sh: wrote $out/herd-chooser.png"
