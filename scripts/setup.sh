#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Velmorquin needs.
# Safe to run again: apt-get skips what is already there.
#
#   bash scripts/setup.sh            building, running and the tests
#   bash scripts/setup.sh package    also lintian, which the install test runs on the .deb
#   bash scripts/setup.sh bench      also what the benchmarks build against
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang clang-format clang-tidy libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev libpng-dev
  libcsv-dev  # CSV files: the target sets and the herd table
  libcups2-dev  # the round's print: its finished PDF goes to the queue as one job
  libqpdf-dev  # fuzz targets only: a real PDF parser checks the round report they draw
  # runtime: the Japanese face the chart and the window are drawn in
  fonts-ipafont-gothic fonts-ipafont-mincho
  fonts-urw-base35  # the serif of the splash title, redrawn by tools/artwork
  qt6-translations-l10n  # Qt's own dialogs in Japanese
  locales  # the Japanese locale the tests also run under
  # tests: a real X server, typing into it, screenshots, PDF checks, a print queue
  xvfb xauth xdotool x11-utils imagemagick poppler-utils ghostscript
  cups cups-client cups-bsd printer-driver-cups-pdf
  desktop-file-utils appstream valgrind
  at-spi2-core python3-pyatspi dbus  # a screen reader's view of the window, read from outside
  bsdutils  # script(1): the command line's progress under a terminal
)

for group in "$@"; do
  case $group in
    package) packages+=(lintian) ;;
    bench) packages+=(libxcb-damage0-dev) ;; # the start-up benchmark watches the first paint through the X server
    *) echo "setup: no group '$group' (groups: package bench)" >&2; exit 2 ;;
  esac
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# Another package tool may hold the package lock, as the automatic updates do for a while
# after a fresh machine boots: wait for it up to ten minutes, then go on. apt-get waits
# itself for dpkg's lock (DPkg::Lock::Timeout); the update step's lock on the package
# lists is not covered by that in every apt, so a step that still says "Could not get
# lock" is tried again until the same ten minutes have passed.
lock_wait=600
apt_get() {
  local deadline=$((SECONDS + lock_wait)) err rc
  err=$(mktemp)
  while :; do
    rc=0
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>"$err" || rc=$?
    if [ "$rc" -eq 0 ] || ! grep -q 'Could not get lock' "$err" || [ "$SECONDS" -ge "$deadline" ]; then
      cat "$err" >&2
      rm -f "$err"
      return "$rc"
    fi
    echo "setup: another package tool holds the package lock; waiting" >&2
    sleep 5
  done
}

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi

# The tests run under ja_JP.UTF-8 as well as C, so the locale must really exist.
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
  echo "setup: generating the ja_JP.UTF-8 locale"
  if [ -f /etc/locale.gen ] && grep -q '^# *ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
    $sudo sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  elif ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen
fi
