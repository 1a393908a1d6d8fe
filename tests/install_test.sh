#!/usr/bin/env bash
# Installs the built tree into a temporary prefix and packs it as a .deb, then checks
# that both copies run headless, find their help text, and carry valid desktop data.
# Usage: install_test.sh BUILD_DIR DATA_FILE VERSION (the version given to project())
set -euo pipefail

build=$1
data=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "install_test: $*" >&2; exit 1; }

# A headless export must work with no display and no platform chosen.
check_copy() {
  local exe=$1 share=$2
  [ -f "$share/velmorquin/velmorquin.txt" ] || fail "no help text under $share"
  [ "$(env -u QT_QPA_PLATFORM -u DISPLAY "$exe" --version)" = "Velmorquin $version" ] || fail "$exe --version"
  env -u QT_QPA_PLATFORM -u DISPLAY "$exe" --export "$work/out.png" "$data" || fail "$exe --export"
  head -c 4 "$work/out.png" | od -An -c | grep -q 'P   N   G' || fail "$exe wrote no PNG"
  rm -f "$work/out.png"
  desktop-file-validate "$share/applications/org.velmorquin.Velmorquin.desktop" || fail "desktop entry"
  appstreamcli validate --no-net "$share/metainfo/org.velmorquin.Velmorquin.metainfo.xml" || fail "metainfo"
  grep -qF "<release version=\"$version\"" "$share/metainfo/org.velmorquin.Velmorquin.metainfo.xml" || fail "metainfo version"
  for size in 16 32 48 64 128 256; do
    [ -f "$share/icons/hicolor/${size}x${size}/apps/org.velmorquin.Velmorquin.png" ] || fail "icon $size"
  done
  [ -f "$share/mime/packages/org.velmorquin.Velmorquin.xml" ] || fail "MIME type"
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_copy "$work/prefix/bin/velmorquin" "$work/prefix/share"

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/velmorquin_*.deb)
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "package depends on no Qt"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
dpkg-deb -f "$deb" Depends | grep -q qt6-translations-l10n || fail "package does not pull in Qt's Japanese translation"
dpkg-deb -x "$deb" "$work/unpacked"
check_copy "$work/unpacked/usr/bin/velmorquin" "$work/unpacked/usr/share"
echo "install_test: installed and packed copies run"
