#!/usr/bin/env bash
# Grabs the round's box and its progress dialog of the real program on a private X
# server: the Tools menu's 牛群一覧からレポート over a table of many herds, PDFとして保存,
# then the progress dialog while the pages are drawn, which is cancelled.
#
# usage: tools/screenshots/round.sh <velmorquin executable> <folder for the PNGs>
set -euo pipefail

program=$1
out=$2
shot=round.sh
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"

# Enough herds that the pages take a while: three periods each.
mkdir -p "$work/home/herds"
table="$work/home/herds/herds.csv"
{
  printf '\xef\xbb\xbf牧場名,年度,平均搾乳日数,平均乾乳日数,平均分娩間隔,平均初産月齢,平均空胎日数,受胎までに要した平均受精回数,分娩後初回受精平均日数,未経産牛初回受精平均月齢\r\n'
  for n in $(seq 1 3000); do
    printf '牧場%04d,2023,%d,58,402,25.1,128,2.3,88,15.8\r\n' "$n" $((150 + n % 40))
    printf '牧場%04d,2024,%d,61,391,24.6,115,2.0,84,15.2\r\n' "$n" $((145 + n % 35))
    printf '牧場%04d,2025,%d,60,384,24.2,104,1.8,79,14.9\r\n' "$n" $((140 + n % 30))
  done
} >"$table"
cd "$work/home/herds"

start_main_window

xdotool key --clearmodifiers alt+t
sleep 0.5
xdotool key --clearmodifiers m
sleep 1.5
xdotool type --delay 20 "$table"
xdotool key --clearmodifiers Return

wait_for 20 has_window '^Velmorquin$' || fail "no round box"
sleep 0.8
box=$(window_named '^Velmorquin$')
import -window "$box" "$out/round-box.png"
xdotool key --clearmodifiers alt+s
sleep 1.5
# The save dialog suggests herds_巡回.pdf: Enter takes it.
xdotool key --clearmodifiers Return
sleep 2.5
progress=$(window_named '^Velmorquin$')
[ -n "$progress" ] || fail "no progress dialog"
import -window "$progress" "$out/round-progress.png"
xdotool key --clearmodifiers Escape
sleep 1
[ ! -e "$work/home/herds/herds_巡回.pdf" ] || fail "the cancelled round was written"
echo "round.sh: wrote $out/round-box.png and $out/round-progress.png"
