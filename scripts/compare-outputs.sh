#!/usr/bin/env bash
# Compares two builds of Velmorquin output by output, to show that a change meant to keep
# the behaviour (a refactoring) keeps it:
#
#   scripts/compare-outputs.sh BUILD_A BUILD_B       e.g. ../base/build/default build/default
#
# BUILD_x is a CMake build folder holding src/velmorquin. The script writes a corpus of
# data files of its own (every item at typical, edge and far values, graph 2 on and off,
# both label options, long and Japanese texts, files that fail to load), then for each file
# runs both programs with `--export OUT --format F` for bmp, png, svg and pdf and with
# `--report OUT.pdf`, and once with the whole corpus in a batch (each format, one
# report and one `--table`); it writes herd tables too (one herd and one period, five
# herds, 40 herds over five years, a monthly table, and tables that fail to load) and
# runs `--report` on each, once with `--no-peers`. Every run is made twice: against the
# default target set and with `--targets 参考例（介入水準つき）`. It compares the output
# bytes, the exit statuses and standard error. The
# PDFs' CreationDate is blanked; the report prints the day's date, so a run that spans
# midnight is refused. Last, both programs open a sample of the corpus in the window
# under Xvfb; the input view and, after "次へ >>", the chart view are grabbed and
# compared pixel by pixel.
#
# Exits 0 only when everything is identical; 1 with a summary and the first differences;
# 2 when it cannot run. Settings (environment):
#   COMPARE_JOBS=N     processes at once (the number of cores)
#   COMPARE_GRABS=N    the files of one item at one value are opened in the window only
#                      every Nth (10), the others all; 0 opens none
#   COMPARE_EDGES=1    adds titles with '&', '<', a tab and control characters
#   COMPARE_KEEP=DIR   keeps the corpus and every output in DIR
set -euo pipefail

if [ $# -ne 2 ]; then
  sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
prog_a=$(cd "$1" && pwd)/src/velmorquin
prog_b=$(cd "$2" && pwd)/src/velmorquin
for p in "$prog_a" "$prog_b"; do
  [ -x "$p" ] || { echo "compare-outputs: no program at $p" >&2; exit 2; }
done
jobs=${COMPARE_JOBS:-$(nproc)}
grab_every=${COMPARE_GRABS:-10}

# shellcheck source=xvfb.sh
source "$here/scripts/xvfb.sh"

if [ -n "${COMPARE_KEEP:-}" ]; then
  mkdir -p "$COMPARE_KEEP"
  work=$(cd "$COMPARE_KEEP" && pwd)
  rm -rf "${work:?}"/{corpus,a,b,grabs-a,grabs-b,runtime}
else
  work=$(mktemp -d)
fi
grab_pids=()
cleanup() {
  local pid
  for pid in "${grab_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${grab_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -z "${COMPARE_KEEP:-}" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

corpus=$work/corpus
mkdir -p "$corpus" "$work/a" "$work/b" "$work/runtime"
chmod 700 "$work/runtime"

# ---------------------------------------------------------------- the corpus

# The items in the file's order (item 0 first): header and target.
headers=('[未経産牛初回受精平均月齢]' '[平均搾乳日数]' '[平均乾乳日数]' '[平均分娩間隔]'
  '[平均初産月齢]' '[平均空胎日数]' '[受胎までに要した平均受精回数]' '[分娩後初回受精平均日数]')
targets=(15 160 60 380 24 100 1.6 80)

# The file the globals below describe, as the program writes it: code page 932, CR LF.
# Values are written as given, so a value that needs quotes is given with them.
g2=0 title='' leg1='' leg2='' vlab=True ilab=True
v1=("${targets[@]}") v2=("${targets[@]}")
herd_lines() {
  local i
  printf '%s\r\n' '#  Velmorquin用データ  #' '' '[グラフの数 0:1つ 1:2つ]' " $g2 " \
    '[グラフタイトル]' "$title" '[凡例1]' "$leg1" \
    '[数値ラベルの表示(True)・非表示(False)]' "$vlab" '[項目ラベルの表示(True)・非表示(False)]' "$ilab"
  for i in 0 1 2 3 4 5 6 7; do printf '%s\r\n' "${headers[$i]}" "${v1[$i]}"; done
  if [ "$g2" = 1 ]; then
    printf '%s\r\n' '[凡例2]' "$leg2"
    for i in 0 1 2 3 4 5 6 7; do printf '%s\r\n' "${headers[$i]}" "${v2[$i]}"; done
  fi
  printf '%s\r\n' '' '#  End of Velmorquin Data  #'
}
herd() { herd_lines | iconv -f UTF-8 -t CP932 >"$corpus/$1.dat"; }
reset_herd() {
  g2=0 title='年間管理情報' leg1='' leg2='' vlab=True ilab=True
  v1=("${targets[@]}") v2=("${targets[@]}")
}

# Each item at each of these values, in graph 1 (graph 2 off) and in graph 2 (graph 1 at
# the targets). "@T" stands for the item's target, "@2T" for twice it, "@2T+" just over.
value_names=(zero tiny target double over far dexp neg unit text empty fullwidth comma blank hex huge overflow micro)
value_texts=('0' '0.0001' '@T' '@2T' '@2T+' '1e30' '4.2D20' '-60' '@T日' 'abc' '' '１２０' '"1,5"' '" 7"' '&H1F' '1e308' '1e400' '1e-30')
value_of() {
  local text=$1 target=$2
  case $text in
    @T*) echo "$target${text#@T}" ;;
    @2T+) awk -v t="$target" 'BEGIN { printf "%.4f\n", 2 * t + 0.0001 }' ;;
    @2T) awk -v t="$target" 'BEGIN { print 2 * t }' ;;
    *) echo "$text" ;;
  esac
}
for item in 0 1 2 3 4 5 6 7; do
  for k in "${!value_names[@]}"; do
    value=$(value_of "${value_texts[$k]}" "${targets[$item]}")
    reset_herd
    title="項目${item} ${value_names[$k]}"
    v1[item]=$value
    herd "g1-item${item}-${value_names[$k]}"
    reset_herd
    g2=1 title="グラフ2 項目${item} ${value_names[$k]}" leg1='今年' leg2='昨年'
    v2[item]=$value
    herd "g2-item${item}-${value_names[$k]}"
  done
done

# Both label options, with one graph and two.
for on in 0 1; do
  for vl in True False; do
    for il in True False; do
      reset_herd
      g2=$on vlab=$vl ilab=$il leg1='今年' leg2='昨年' v2=(14 175 58 395 25 120 1.9 85)
      herd "labels-g$on-$vl-$il"
    done
  done
done
# Option texts that are not exactly "True" are off; a graph count other than 1 is one graph.
for t in true ' True' 'True ' ''; do
  reset_herd
  vlab=$t ilab=$t
  herd "labels-text-$(printf '%s' "$t" | tr ' ' '_')x"
done
for n in 2 True 1.0 '"1"' ''; do
  reset_herd
  leg2='昨年' v2=(14 175 58 395 25 120 1.9 85)
  herd "count-$(printf '%s' "$n" | tr -d '"' | tr ' .' '__')x"
  sed -i "4s/.*/$n\r/" "$corpus/count-$(printf '%s' "$n" | tr -d '"' | tr ' .' '__')x.dat"
done

# Herds of a real kind: values around the targets, some beyond twice them.
for i in $(seq 1 12); do
  reset_herd
  g2=$((i % 2)) title="第${i}牛群 年間成績" leg1="$((2010 + i))年" leg2="$((2009 + i))年"
  v1=($((14 + i % 5)) $((150 + i * 7)) $((50 + i * 3)) $((370 + i * 9)) $((23 + i % 4)) $((90 + i * 15)) "1.$((5 + i % 5))" $((70 + i * 8)))
  v2=($((13 + i % 6)) $((140 + i * 9)) $((55 + i * 2)) $((380 + i * 6)) $((24 + i % 3)) $((95 + i * 11)) "1.$((4 + i % 6))" $((75 + i * 6)))
  herd "herd-$i"
done

# Long texts, ASCII and Japanese, in the title and both legends.
long_ascii=$(printf 'Herd average %.0s' $(seq 1 20))
long_japanese=$(printf '北海道十勝地方酪農組合%.0s' $(seq 1 15))
for kind in ascii japanese; do
  if [ "$kind" = ascii ]; then long=$long_ascii; else long=$long_japanese; fi
  for on in 0 1; do
    reset_herd
    g2=$on title=$long leg1='今年' leg2='昨年'
    herd "long-title-$kind-g$on"
    reset_herd
    g2=$on leg1=$long leg2=$long
    herd "long-legends-$kind-g$on"
  done
done
# Japanese texts: kana, kanji, half-width katakana, NEC and IBM extensions, the symbols
# that code page 932 maps its own way, full-width digits.
japanese_texts=('ﾊﾝｶｸｶﾀｶﾅ牧場' '①②③ ㈱髙橋牧場' '２０２４年 ～ ∥ － ￢' 'ⅰⅱⅲ Ⅰ Ⅱ №' '乳牛　全角空白' '〇〇 "引用" 株式会社')
for k in "${!japanese_texts[@]}"; do
  reset_herd
  g2=1 title=${japanese_texts[$k]} leg1="凡例 ${japanese_texts[$k]}" leg2="${japanese_texts[$k]} 前年"
  herd "japanese-$k"
done
reset_herd
title='' leg1=''
herd "empty-texts"

# Files that load otherwise or not at all: UTF-8 as an editor saves it, with and without
# the byte-order mark, LF and CR line ends, cut short, a byte code page 932 has no
# character for, an empty file.
reset_herd
g2=1 title='UTF-8の牛群' leg1='今年' leg2='昨年'
herd_lines >"$corpus/utf8.dat"
{ printf '\xef\xbb\xbf'; herd_lines; } >"$corpus/utf8-bom.dat"
herd_lines | iconv -f UTF-8 -t CP932 | tr -d '\r' >"$corpus/lf.dat"
herd_lines | iconv -f UTF-8 -t CP932 | tr -d '\n' >"$corpus/cr.dat"
herd_lines | iconv -f UTF-8 -t CP932 | head -n 20 >"$corpus/short.dat"
herd_lines | iconv -f UTF-8 -t CP932 | sed '6s/\r$/\x82\r/' >"$corpus/bad-byte.dat"
: >"$corpus/empty.dat"

if [ "${COMPARE_EDGES:-}" = 1 ]; then
  edge_texts=('A&B牧場' '<b>太字</b>' $'タブ\tの後' $'制御\x01文字' '&&二重')
  for k in "${!edge_texts[@]}"; do
    reset_herd
    g2=1 title=${edge_texts[$k]} leg1=${edge_texts[$k]} leg2=${edge_texts[$k]}
    herd "edge-$k"
  done
fi

files=("$corpus"/*.dat)
echo "compare-outputs: corpus of ${#files[@]} data files"

# Herd tables, UTF-8 with the byte-order mark as the program writes them. Row i of herd h
# moves each item around its target, some far beyond it, the optional item sometimes empty.
table_header='牧場名,年度,平均搾乳日数,平均乾乳日数,平均分娩間隔,平均初産月齢,平均空胎日数,受胎までに要した平均受精回数,分娩後初回受精平均日数,未経産牛初回受精平均月齢'
herd_table() { # NAME HERDS PERIODS KIND (years | months)
  mkdir -p "$tables"
  {
    printf '\xef\xbb\xbf%s\r\n' "$table_header"
    awk -v herds="$2" -v periods="$3" -v kind="$4" 'BEGIN {
      for (h = 1; h <= herds; h++) for (p = 1; p <= periods; p++) {
        if (kind == "months") period = sprintf("2024年%d月", p); else period = 2020 + p
        name = (h % 7 == 3) ? sprintf("\"第%d牧場, 東\"", h) : sprintf("第%d牧場", h)
        k = h * 7 + p * 3
        printf "%s,%s,%d,%d,%d,%.1f,%d,%.1f,%d,%s\r\n", name, period, 140 + k % 60, 45 + k % 30,
          370 + k % 50, 22.5 + (k % 9) * 0.4, 85 + (k % 11) * 13, 1.4 + (k % 8) * 0.3, 65 + k % 90,
          (k % 5 == 0) ? "" : sprintf("%.1f", 13.5 + (k % 6) * 0.5)
      }
    }'
  } >"$tables/$1.csv"
}
tables=$corpus/tables
herd_table one-herd 1 1 years
herd_table five-herds 5 3 years
herd_table forty-herds 40 5 years
herd_table monthly 6 13 months
# Tables that are refused or have rows left out: a missing column, a bad cell.
printf '\xef\xbb\xbf牧場名,年度,平均搾乳日数\r\nA,2024,160\r\n' >"$tables/missing-columns.csv"
{ cat "$tables/five-herds.csv"; printf '第9牧場,2025,abc,60,380,24,100,1.6,80,15\r\n'; } >"$tables/bad-cell.csv"
table_files=("$tables"/*.csv)
echo "compare-outputs: ${#table_files[@]} herd tables"

# ---------------------------------------------------------------- headless runs

# The formats are those --help lists for --format, as the first program knows them.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
formats=$("$prog_a" --help | sed -n 's/.*--format <\([^>]*\)>.*/\1/p' | tr '|' ' ')
[ -n "$formats" ] || { echo "compare-outputs: $prog_a --help names no formats" >&2; exit 2; }
read -r -a format_list <<<"$formats"

# Each run works in a folder of its own with the same relative output name for both
# programs, so that standard error, which names the output, is comparable.
export prog_a prog_b work formats
export LC_ALL=C.UTF-8 HOME=$work XDG_RUNTIME_DIR=$work/runtime
run_case() {
  local program=$1 folder=$2 rc
  shift 2
  mkdir -p "$folder"
  rc=0
  (cd "$folder" && "$program" "$@" >stdout 2>stderr) || rc=$?
  echo "$rc" >"$folder/status"
}
# The target sets every run is made against: the default one, and one with levels.
levels_set='参考例（介入水準つき）'
set_args() { # SET_INDEX: 0 the default, 1 the set with levels
  if [ "$1" = 1 ]; then printf '%s\0' --targets "$levels_set"; fi
}
run_file() {
  local file=$1 name side program format set folder
  local -a extra
  name=$(basename "$file" .dat)
  for set in 0 1; do
    folder=$name
    [ "$set" = 0 ] || folder=$name@levels
    mapfile -d '' extra < <(set_args "$set")
    for side in a b; do
      if [ "$side" = a ]; then program=$prog_a; else program=$prog_b; fi
      for format in $formats; do
        run_case "$program" "$work/$side/$folder/$format" --export "chart.$format" --format "$format" "${extra[@]}" "$file"
      done
      run_case "$program" "$work/$side/$folder/report" --report report.pdf "${extra[@]}" "$file"
    done
  done
}
run_table() {
  local file=$1 name side program set folder
  local -a extra
  name=table-$(basename "$file" .csv)
  for set in 0 1; do
    folder=$name
    [ "$set" = 0 ] || folder=$name@levels
    mapfile -d '' extra < <(set_args "$set")
    for side in a b; do
      if [ "$side" = a ]; then program=$prog_a; else program=$prog_b; fi
      run_case "$program" "$work/$side/$folder/report" --report round.pdf "${extra[@]}" "$file"
      run_case "$program" "$work/$side/$folder/no-peers" --report round.pdf --no-peers "${extra[@]}" "$file"
    done
  done
}
export levels_set
export -f run_case run_file run_table set_args

day=$(date +%F)
start=$SECONDS
printf '%s\n' "${files[@]}" | xargs -d '\n' -P "$jobs" -I{} bash -c 'run_file "$1"' _ {}
printf '%s\n' "${table_files[@]}" | xargs -d '\n' -P "$jobs" -I{} bash -c 'run_table "$1"' _ {}
for side in a b; do
  if [ "$side" = a ]; then program=$prog_a; else program=$prog_b; fi
  for set in 0 1; do
    suffix=""
    [ "$set" = 0 ] || suffix=@levels
    mapfile -d '' extra < <(set_args "$set")
    for format in "${format_list[@]}"; do
      run_case "$program" "$work/$side/batch-$format$suffix" --export charts --format "$format" "${extra[@]}" "${files[@]}"
    done
    run_case "$program" "$work/$side/batch-report$suffix" --report report.pdf "${extra[@]}" "${files[@]}"
  done
  # --table takes no target set: once is enough.
  run_case "$program" "$work/$side/batch-table" --table table.csv "${files[@]}"
done
runs=$(((${#files[@]} + 1) * 2 * 2 * (${#format_list[@]} + 1) + ${#table_files[@]} * 2 * 2 * 2 + 2))
echo "compare-outputs: $runs runs in $((SECONDS - start)) s"
if [ "$(date +%F)" != "$day" ]; then
  echo "compare-outputs: the day changed during the run, so the reports' dates may differ; run it again" >&2
  exit 2
fi

# The PDF writer stamps the time of writing; the same number of digits keeps every offset.
find "$work/a" "$work/b" -name '*.pdf' -print0 \
  | xargs -0 -r perl -0777 -pi -e 's{(/(?:CreationDate|ModDate) \(D:)([^)]*)\)}{$1 . ($2 =~ tr/0-9/0/r) . ")"}ge'

# ---------------------------------------------------------------- window grabs

main_window() {
  xdotool search --onlyvisible --name '^Velmorquin\(年間管理情報\)$' 2>/dev/null | head -n1
}
has_main() { [ -n "$(main_window)" ]; }
# A grab of the whole screen, message boxes included, once two in a row agree.
steady_grab() {
  local out=$1 next=${1%.png}-next.png tries=10
  import -window root "$out"
  while [ "$tries" -gt 0 ]; do
    sleep 0.3
    import -window root "$next"
    if compare -metric AE "$out" "$next" null: 2>/dev/null; then
      rm -f "$next"
      return 0
    fi
    mv "$next" "$out"
    tries=$((tries - 1))
  done
}
# One program on its own display opens each listed file and grabs both views.
grab_files() {
  local program=$1 out=$2 list=$3 own=$4
  mkdir -p "$own" "$out"
  trap 'stop_app; xvfb_stop' EXIT
  trap 'exit 143' TERM
  xvfb_start "$own" || { echo "Xvfb did not start: $(cat "$own/xvfb.log")" >"$out/ERROR"; exit 1; }
  private_program "$own" "$program"
  local file name
  while read -r file; do
    name=$(basename "$file" .dat)
    rm -f "$own/program/velmorquin.ini"
    "$own/program/velmorquin" "$file" >"$out/$name.log" 2>&1 &
    app_pid=$!
    if wait_for 15 has_main; then
      sleep 0.5
      steady_grab "$out/$name-input.png"
      # "次へ >>" sits at 2760, 6960 twips, 975 x 375, at 15 twips a pixel, below the
      # 18 px menu bar: its centre is 216, 494 in the window.
      xdotool mousemove --window "$(main_window)" 216 494 click 1
      sleep 0.5
      steady_grab "$out/$name-chart.png"
    else
      echo "no main window" >>"$out/$name.log"
    fi
    stop_app
  done <"$list"
}

grabbed=0
if [ "$grab_every" -gt 0 ] && command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  shards=$(((jobs + 1) / 2))
  if [ "$shards" -gt 6 ]; then shards=6; fi
  k=0
  for file in "${files[@]}"; do
    case $(basename "$file") in
      g[12]-item*) k=$((k + 1)); [ $((k % grab_every)) -eq 1 ] || [ "$grab_every" -eq 1 ] || continue ;;
    esac
    echo "$file" >>"$work/grab-list-$((grabbed % shards))"
    grabbed=$((grabbed + 1))
  done
  start=$SECONDS
  for side in a b; do
    if [ "$side" = a ]; then program=$prog_a; else program=$prog_b; fi
    for s in $(seq 0 $((shards - 1))); do
      [ -f "$work/grab-list-$s" ] || continue
      (grab_files "$program" "$work/grabs-$side" "$work/grab-list-$s" "$work/x-$side-$s") &
      grab_pids+=($!)
    done
  done
  for pid in "${grab_pids[@]}"; do wait "$pid" || true; done
  grab_pids=()
  echo "compare-outputs: $grabbed files opened in both windows in $((SECONDS - start)) s"
elif [ "$grab_every" -gt 0 ]; then
  echo "compare-outputs: Xvfb or xdotool missing, no window grabs (scripts/setup.sh installs them)" >&2
  exit 2
fi

# ---------------------------------------------------------------- comparison

start=$SECONDS
differences=()
while IFS= read -r line; do differences+=("$line"); done < <(
  diff -rq "$work/a" "$work/b" | sed "s|$work/||g" || true
)
if [ "$grabbed" -gt 0 ]; then
  for side in a b; do
    if [ -f "$work/grabs-$side/ERROR" ]; then differences+=("grabs-$side: $(cat "$work/grabs-$side/ERROR")"); fi
    # A grab missing on both sides would otherwise pass.
    count=$(find "$work/grabs-$side" -name '*.png' | wc -l)
    if [ "$count" -ne $((grabbed * 2)) ]; then
      differences+=("grabs-$side: $count of $((grabbed * 2)) grabs taken (see the .log files)")
    fi
  done
  echo "compare-outputs: $count window grabs a build"
  compare_grab() {
    local name pixels
    name=$(basename "$1")
    if [ ! -f "$work/grabs-b/$name" ]; then
      echo "Only in grabs-a: $name"
    elif [ "${name%.png}" != "$name" ]; then
      pixels=$(compare -metric AE "$1" "$work/grabs-b/$name" null: 2>&1) \
        || echo "Grabs $name differ: $pixels pixels"
    elif ! cmp -s "$1" "$work/grabs-b/$name"; then
      echo "Grabs $name differ (the program's output in the window run)"
    fi
  }
  export -f compare_grab
  while IFS= read -r line; do differences+=("$line"); done < <(
    find "$work/grabs-a" -name '*.png' -o -name '*.log' | sort \
      | xargs -d '\n' -P "$jobs" -I{} bash -c 'compare_grab "$1"' _ {} | sort
  )
  for file in "$work"/grabs-b/*.png; do
    [ -e "$file" ] || continue
    [ -f "$work/grabs-a/$(basename "$file")" ] || differences+=("Only in grabs-b: $(basename "$file")")
  done
fi
echo "compare-outputs: compared in $((SECONDS - start)) s"

if [ "${#differences[@]}" -eq 0 ]; then
  echo "compare-outputs: identical: every output, exit status, standard error and grab"
  exit 0
fi
# What differs, by kind (chart format, report, exit status, standard error, grab), and
# the first few of each kind.
kind_of() {
  case $1 in
    Grabs* | grabs* | *grabs-[ab]:*) echo grab ;;
    */status\ *) echo status ;;
    */stderr\ *) echo stderr ;;
    */stdout\ *) echo stdout ;;
    *report.pdf\ *) echo report ;;
    *round.pdf\ *) echo round ;;
    *table.csv\ *) echo table ;;
    *.bmp\ * | *.png\ * | *.svg\ * | *.pdf\ *)
      local word=${1%% and *}
      echo "${word##*.}"
      ;;
    *) echo other ;;
  esac
}
declare -A counts=()
declare -A listed=()
kinds=()
for line in "${differences[@]}"; do
  kind=$(kind_of "$line")
  [ -n "${counts[$kind]:-}" ] || kinds+=("$kind")
  counts[$kind]=$((${counts[$kind]:-0} + 1))
done
summary=""
for kind in "${kinds[@]}"; do summary+=" $kind ${counts[$kind]},"; done
echo "compare-outputs: ${#differences[@]} differences:${summary%,}; the first of each kind:"
for line in "${differences[@]}"; do
  kind=$(kind_of "$line")
  listed[$kind]=$((${listed[$kind]:-0} + 1))
  [ "${listed[$kind]}" -le 3 ] || continue
  echo "  $line"
  # A status or standard error that differs is short enough to show.
  if [[ $line =~ ^Files\ a/(.*)/(status|stderr|stdout)\ and ]]; then
    diff "$work/a/${BASH_REMATCH[1]}/${BASH_REMATCH[2]}" "$work/b/${BASH_REMATCH[1]}/${BASH_REMATCH[2]}" \
      | head -n 6 | sed 's/^/      /' || true
  fi
done
exit 1
