#!/usr/bin/env bash
# Installs the built tree into a temporary prefix and checks that the copy runs headless,
# finds its help text and carries valid desktop data. Then packs the .deb from the
# release tree (built for /usr), checks it with lintian and for its documentation,
# installs it with apt-get, opens and closes /usr/bin/velmorquin as root under Xvfb, and
# checks that its settings file went to the configuration folder and nothing to /usr/bin.
# The package is removed again at the end.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR DATA_FILE VERSION (the version given to project())
set -euo pipefail

# It changes the machine's /usr, so a ctest run by hand leaves it out; scripts/test.sh asks for it.
if [ "${VELMORQUIN_INSTALL_TEST:-}" != 1 ]; then
  echo "install_test: skipped: it installs the package into this machine's /usr;" \
    "run it with VELMORQUIN_INSTALL_TEST=1 ctest --preset default -R install_tree"
  exit 77
fi

build=$1
source=$2
data=$3
version=$4
work=$(mktemp -d)
installed=""
stray=/usr/bin/velmorquin.ini
left_stray=""
# wait_for, xvfb_start, stop_app and xvfb_stop, as the other scripts that open a window use them.
# shellcheck source=../scripts/xvfb.sh
source "$source/scripts/xvfb.sh"
cleanup() {
  stop_app
  xvfb_stop
  if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q -o DPkg::Lock::Timeout=300 velmorquin \
      >"$work/purge.log" 2>&1 || { echo "install_test: could not remove the package:" >&2; cat "$work/purge.log" >&2; }
  fi
  # A faulty program's file beside itself belongs to no package: the test takes it away.
  if [ -n "$left_stray" ]; then rm -f "$stray"; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "install_test: $*" >&2; exit 1; }

# A headless export must work with no display and no platform chosen.
check_copy() {
  local exe=$1 share=$2
  [ -f "$share/velmorquin/velmorquin.txt" ] || fail "no help text under $share"
  [ "$(env -u QT_QPA_PLATFORM -u DISPLAY "$exe" --version)" = "Velmorquin $version" ] || fail "$exe --version"
  env -u QT_QPA_PLATFORM -u DISPLAY "$exe" --export "$work/out.png" "$data" || fail "$exe --export"
  head -c 4 "$work/out.png" | od -An -c | grep -q 'P   N   G' || fail "$exe wrote no PNG"
  rm -f "$work/out.png"
  local metainfo=$share/metainfo/org.velmorquin.Velmorquin.metainfo.xml
  desktop-file-validate "$share/applications/org.velmorquin.Velmorquin.desktop" || fail "desktop entry"
  appstreamcli validate --no-net "$metainfo" || fail "metainfo"
  grep -qF "<release version=\"$version\"" "$metainfo" || fail "metainfo version"
  grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "metainfo licence"
  for size in 16 32 48 64 128 256; do
    [ -f "$share/icons/hicolor/${size}x${size}/apps/org.velmorquin.Velmorquin.png" ] || fail "icon $size"
  done
  [ -f "$share/mime/packages/org.velmorquin.Velmorquin.xml" ] || fail "MIME type"
  [ -f "$share/doc/velmorquin/copyright" ] || fail "no copyright file under $share"
  zcat "$share/doc/velmorquin/changelog.gz" | head -n1 | grep -q "^velmorquin ($version) " || fail "changelog"
  local page warnings
  for page in "$share/man/man1/velmorquin.1.gz" "$share/man/ja/man1/velmorquin.1.gz"; do
    [ -f "$page" ] || fail "no manual page $page"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man $page"
    [ -z "$warnings" ] || fail "man warns on $page: $warnings"
  done
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_copy "$work/prefix/bin/velmorquin" "$work/prefix/share"

# The package comes from the release tree, whose compiled-in prefix is /usr.
(cd "$source" && cmake --preset release >"$work/release.log" 2>&1 && cmake --build --preset release >>"$work/release.log" 2>&1) \
  || { cat "$work/release.log" >&2; fail "release build"; }
(cd "$source/build/release" && cpack -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/deb/velmorquin_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "package depends on no Qt"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
dpkg-deb -f "$deb" Depends | grep -q qt6-translations-l10n || fail "package does not pull in Qt's Japanese translation"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 4 ] || fail "no long description: $(dpkg-deb -f "$deb" Description)"
dpkg-deb -x "$deb" "$work/unpacked"
check_copy "$work/unpacked/usr/bin/velmorquin" "$work/unpacked/usr/share"

# The metainfo's date is the source's: SOURCE_DATE_EPOCH, else the last commit's day.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || true)}
if [ -n "$epoch" ]; then
  day=$(date -u -d "@$epoch" +%Y-%m-%d)
  grep -q "<release version=\"$version\" date=\"$day\"/>" \
    "$work/unpacked/usr/share/metainfo/org.velmorquin.Velmorquin.metainfo.xml" || fail "metainfo date is not $day"
fi

command -v lintian >/dev/null || fail "lintian is missing (bash scripts/setup.sh package installs it)"
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 \
  || { cat "$work/lintian.log" >&2; fail "lintian reports errors"; }
sed 's/^/install_test: lintian: /' "$work/lintian.log"

if [ "$(id -u)" -ne 0 ]; then
  echo "install_test: installing the package needs root; the packed copy was checked"
  exit 77
fi
for tool in Xvfb xdotool xwininfo apt-get flock; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

# One install test at a time owns the machine's /usr.
exec 9>/tmp/velmorquin-install-test.lock
flock -w 900 9 || fail "another install test holds the lock"
if dpkg-query -W -f='${Status}' velmorquin 2>/dev/null | grep -q 'install ok installed'; then
  fail "a velmorquin package is installed on this machine already; remove it first (apt-get purge velmorquin)"
fi
[ ! -e "$stray" ] || fail "$stray is there already, owned by no package; remove it first"
installed=yes
left_stray=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install"; }
[ -x /usr/bin/velmorquin ] || fail "apt-get installed no /usr/bin/velmorquin"
[ "$(/usr/bin/velmorquin --version)" = "Velmorquin $version" ] || fail "installed --version"

xvfb_start "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=$DISPLAY

# Root, a fresh home, no XDG_CONFIG_HOME: the configuration folder is HOME/.config.
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
before=$(ls -la --time-style=full-iso /usr/bin)
main_window() {
  DISPLAY=$display xdotool search --onlyvisible --name '^Velmorquin\(年間管理情報\)$' 2>/dev/null | head -n1
}
have_main() { [ -n "$(main_window)" ]; }
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
start_installed() {
  env -u XDG_CONFIG_HOME HOME="$home" XDG_RUNTIME_DIR="$work/runtime" DISPLAY="$display" \
    QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 /usr/bin/velmorquin >"$work/app.log" 2>&1 &
  app_pid=$!
  wait_for 15 have_main
}
# A busy Xvfb may refuse a connection now and then: one more try.
if ! start_installed; then
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  start_installed || fail "the installed program showed no window: $(cat "$work/app.log")"
fi
main=$(main_window)
DISPLAY=$display choose_from_file_menu "$main" velmorquin x || fail "no 終了(&X) by keyboard"
wait_for 10 ended || fail "the installed program did not end after 終了(&X)"
rc=0
wait "$app_pid" || rc=$?
app_pid=""
[ "$rc" -eq 0 ] || fail "the installed program ended with $rc: $(cat "$work/app.log")"

ini=$home/.config/Velmorquin/velmorquin.ini
[ ! -e "$stray" ] || fail "the installed program wrote $stray"
[ -f "$ini" ] || fail "no settings file in $home/.config: $(find "$home" -type f)"
printf '[Left],[Top]\r\n' | cmp -s -n 14 - "$ini" || fail "settings file: $(od -An -c "$ini")"
[ "$(ls -la --time-style=full-iso /usr/bin)" = "$before" ] || fail "the installed program changed /usr/bin"
echo "install_test: installed, packed and apt-installed copies run; settings in $ini"
