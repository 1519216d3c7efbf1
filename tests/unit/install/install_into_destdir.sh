#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under the /usr/local prefix, checks the executable and
# its modules, the desktop entry and the AppStream metainfo (both through their validators) and the icons, then
# uninstalls and checks that no installed file is left.
set -u
build=$1
source=$2
id=$3
failures=0
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix="$root/usr/local"

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# The width and height of a PNG image, from its header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'
}

if ! DESTDIR="$root" cmake --install "$build" --prefix /usr/local >"$root.log" 2>&1; then
  cat "$root.log"
  fail "the install succeeds"
fi
rm -f "$root.log"

[ -x "$prefix/bin/rackward" ] || fail "the executable is in bin"
[ "$("$prefix/bin/rackward" --version 2>&1)" = "0.1.3" ] || fail "the installed executable starts and tells its version"

for module in window network desktop; do
  [ -f "$prefix/lib/rackward/librackward-$module.so" ] || fail "the $module module is in lib/rackward"
done
# Each module's own answer shows that the executable found it: without a display the window module
# says so, the network module fails to reach a port where nothing listens, and the desktop module
# moves a file to the Trash.
window_message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/rackward" 2>&1)
[[ "$window_message" == "rackward: cannot open the window: no display is available."* ]] ||
  fail "the installed executable loads its window module: $window_message"
mkdir -p "$root/home"
refresh_message=$(HOME="$root/home" XDG_DATA_HOME="$root/data" RACKWARD_SITE_URL=http://127.0.0.1:9 \
  "$prefix/bin/rackward" invoke refresh_vendor_alias_cache 2>&1 >/dev/null)
[[ "$refresh_message" == "Could not download vendor alias manifest: "* ]] ||
  fail "the installed executable loads its network module: $refresh_message"
touch "$root/home/Old.vst3"
trash_message=$(HOME="$root/home" XDG_DATA_HOME="$root/data" "$prefix/bin/rackward" invoke move_plugins_to_trash \
  '{"paths":["'"$root/home/Old.vst3"'"]}' 2>&1)
[ -f "$root/data/Trash/files/Old.vst3" ] || fail "the installed executable loads its desktop module: $trash_message"
rm -rf "$root/home" "$root/data"

desktop="$prefix/share/applications/$id.desktop"
if [ -f "$desktop" ]; then
  report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate accepts the desktop entry: $report"
  [ -z "$report" ] || fail "desktop-file-validate has nothing to say: $report"
  grep -qx "Exec=rackward %u" "$desktop" || fail "the desktop entry starts the executable with the link it opens"
  grep -qx "MimeType=x-scheme-handler/rackward;" "$desktop" || fail "the desktop entry opens rackward: links"
  grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names the icon"
else
  fail "the desktop entry is in share/applications"
fi

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
if [ -f "$metainfo" ]; then
  report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli accepts the metainfo: $report"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo launches the desktop entry"
else
  fail "the metainfo is in share/metainfo"
fi

for size in 16 22 24 32 48 64 128; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ -f "$icon" ]; then
    [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the $size-pixel icon is $(png_size "$icon")"
  else
    fail "the $size-pixel icon is in the hicolor theme"
  fi
done

installed=$(find "$root" -type f | wc -l)
[ "$installed" = 13 ] || fail "thirteen files are installed, found $installed: $(find "$root" -type f)"

if ! DESTDIR="$root" cmake -DMANIFEST="$build/install_manifest.txt" -P "$source/cmake/uninstall.cmake" >/dev/null 2>&1; then
  fail "the uninstall succeeds"
fi
left=$(find "$root" -type f)
[ -z "$left" ] || fail "the uninstall leaves no file behind: $left"

exit $((failures > 0))
