#!/usr/bin/env bash
# Grabs the target set dialog of the real program on a private X server, as a user
# meets it: "目標値の設定" from the Tools menu by its access keys, a set of the user's
# own chosen, and an intervention level typed that lies below its goal.
#
# usage: tools/screenshots/targets.sh <velmorquin executable> <folder for the PNG>
set -euo pipefail

program=$1
out=$2
shot=targets.sh
# shellcheck source=common.sh
source "$(dirname "$0")/common.sh"
export LC_ALL=C.UTF-8 XDG_DATA_HOME="$work/home/.local/share"

# One set of the user's, beside the two built-in ones.
sets="$XDG_DATA_HOME/Velmorquin/targets"
mkdir -p "$sets"
printf '\xef\xbb\xbf項目,目標,要注意,下限\r\n平均搾乳日数,160,180,\r\n平均乾乳日数,60,70,40\r\n平均分娩間隔,390,440,\r\n平均初産月齢,24,26,22\r\n平均空胎日数,110,160,\r\n受胎までに要した平均受精回数,1.6,2.0,\r\n分娩後初回受精平均日数,80,100,\r\n未経産牛初回受精平均月齢,15,,\r\n' \
  >"$sets/北牧場.csv"

start_main_window

xdotool key --clearmodifiers alt+t
sleep 0.5
xdotool key --clearmodifiers k
wait_for 10 has_window '^目標値の設定$' || fail "no target set dialog"
dialog=$(window_named '^目標値の設定$')
sleep 0.5
# The list has the focus: down to the user's set, then Tab to the days-open level.
xdotool key --clearmodifiers Down Down
for _ in $(seq 1 19); do xdotool key --clearmodifiers Tab; done
xdotool key --clearmodifiers ctrl+a 9 0
sleep 0.8
import -window "$dialog" "$out/targets-dialog.png"
xdotool key --clearmodifiers Escape
echo "targets.sh: wrote $out/targets-dialog.png"
