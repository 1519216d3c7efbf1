#!/usr/bin/env bash
# The file commands through `rackward invoke` on Linux, with HOME, the XDG folders and the Trash in
# a temporary folder and no session bus, so that reveal opens the folder in the default application.
set -u
rackward=$(realpath "$1")
failures=0
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache"
export XDG_DATA_DIRS="$root/system-data" XDG_RUNTIME_DIR="$root/runtime"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$XDG_DATA_DIRS" "$root/plugins" "$root/bin"
mkdir -m 700 "$XDG_RUNTIME_DIR"

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# expect DESCRIPTION STATUS STDOUT STDERR -- ARGUMENTS: exact standard output and error.
expect() {
  local description=$1 expected_status=$2 expected_stdout=$3 expected_stderr=$4
  shift 5
  local stdout stderr status
  stdout=$("$rackward" "$@" 2>"$root/stderr")
  status=$?
  stderr=$(cat "$root/stderr")
  if [ "$status" != "$expected_status" ] || [ "$stdout" != "$expected_stdout" ] || [ "$stderr" != "$expected_stderr" ]; then
    fail "$description (status $status)"
    echo "  stdout: $stdout"
    echo "  stderr: $stderr"
  fi
}

plugins="$root/plugins"
mkdir -p "$plugins/Studio's EQ.vst3/Contents" "$plugins/\$(touch pwned).clap"
echo marker >"$plugins/Studio's EQ.vst3/Contents/marker"
cd "$root" || exit 1

expect "moving two awkward names succeeds" 0 "null" "" -- \
  invoke move_plugins_to_trash "{\"paths\":[\"$plugins/Studio's EQ.vst3\",\"$plugins/\$(touch pwned).clap\"]}"
[ -f "$XDG_DATA_HOME/Trash/files/Studio's EQ.vst3/Contents/marker" ] || fail "the bundle is in the Trash"
[ -d "$XDG_DATA_HOME/Trash/files/\$(touch pwned).clap" ] || fail "the oddly named folder is in the Trash"
[ -f "$XDG_DATA_HOME/Trash/info/Studio's EQ.vst3.trashinfo" ] || fail "the Trash records where the bundle came from"
[ -z "$(ls -A "$plugins")" ] || fail "nothing is left behind"
[ ! -e "$root/pwned" ] && [ ! -e "$plugins/pwned" ] || fail "no name ran a command"

mkdir -p "$plugins/Kept/Foo.vst3"
expect "a path holding a NUL character is refused before anything moves" 2 "" \
  "rackward: invalid argument \`paths\` for command \`move_plugins_to_trash\`: element 0 is a path with a NUL character" -- \
  invoke move_plugins_to_trash "{\"paths\":[\"$plugins/Kept\\u0000/Foo.vst3\"]}"
[ -d "$plugins/Kept/Foo.vst3" ] || fail "the folder before the NUL stays where it is"
[ ! -e "$XDG_DATA_HOME/Trash/files/Kept" ] || fail "nothing of the folder before the NUL is in the Trash"
rm -rf "$plugins/Kept"

expect "an empty list is refused" 1 "" "No plugin paths were provided." -- invoke move_plugins_to_trash '{"paths":[]}'
expect "a missing path is named" 1 "" "Path does not exist: $plugins/gone.vst3" -- \
  invoke move_plugins_to_trash "{\"paths\":[\"$plugins/gone.vst3\"]}"
identity=$("$rackward" invoke get_machine_identity)
[[ "$identity" =~ ^\{\"name\":\"[^\"]+\",\"platform\":\"Linux\",\"machineId\":\"[0-9a-f]{32}\",\"distribution_family\":\"[a-z0-9._-]*\"\}$ ]] ||
  fail "the identity names this computer, Linux, this installation and the distribution's family: $identity"

# Without a session bus, reveal opens the containing folder with the default folder application.
cat >"$root/bin/record-folder" <<'SCRIPT'
#!/bin/sh
printf '%s' "$1" >"$HOME/opened.part" && mv "$HOME/opened.part" "$HOME/opened"
SCRIPT
chmod +x "$root/bin/record-folder"
printf '[Desktop Entry]\nType=Application\nName=Folder recorder\nExec=%s %%f\nMimeType=inode/directory;\n' \
  "$root/bin/record-folder" >"$XDG_DATA_HOME/applications/record-folder.desktop"
printf '[Default Applications]\ninode/directory=record-folder.desktop\n' >"$XDG_CONFIG_HOME/mimeapps.list"
mkdir -p "$plugins/Synths"
touch "$plugins/Synths/Keys.vst3"
expect "reveal succeeds" 0 "null" "" -- invoke reveal_in_finder "{\"path\":\"$plugins/Synths/Keys.vst3\"}"
for _ in $(seq 100); do [ -e "$HOME/opened" ] && break; sleep 0.05; done
[ "$(cat "$HOME/opened" 2>/dev/null)" = "$plugins/Synths" ] || fail "reveal opened the containing folder: $(cat "$HOME/opened" 2>/dev/null)"

if [ "$failures" -eq 0 ]; then echo "invoke file commands: all passed"; fi
exit "$failures"
