#!/usr/bin/env bash
# The path check and the machine id through `rackward invoke`: which paths exist as the page sends
# them, and two data folders standing for two computers, each with an id of its own that stays.
set -u
rackward=$(realpath "$1")
failures=0
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

export HOME="$root/home" XDG_DATA_HOME="$root/data"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"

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
mkdir -p "$plugins/Echo.vst3/Contents"
touch "$plugins/Delay.clap"
ln -s "$plugins/Gone.vst3" "$plugins/Dangling.vst3"
long="/$(printf 'a%.0s' $(seq 5000))"
cd "$plugins" || exit 1

expect "a folder and a file exist; missing, relative, NUL, dangling and too long are absent" 0 \
  "[true,true,false,false,false,false,false]" "" -- \
  invoke find_existing_paths "{\"paths\":[\"$plugins/Echo.vst3\",\"$plugins/Delay.clap\",\"$plugins/Missing.vst3\",\"Echo.vst3\",\"$plugins/Echo.vst3\\u0000\",\"$plugins/Dangling.vst3\",\"$long\"]}"
# A list longer than the bound does not fit on a command line; the dispatcher's tests refuse it.

identity_of() { "$rackward" invoke "$@" get_machine_identity | sed -n 's/.*"machineId":"\([0-9a-f]*\)".*/\1/p'; }
first=$(identity_of --data-dir "$root/first")
first_again=$(identity_of --data-dir="$root/first")
second=$(identity_of --data-dir "$root/second")
default=$(identity_of)
[[ "$first" =~ ^[0-9a-f]{32}$ ]] || fail "the first computer has an id: $first"
[[ "$second" =~ ^[0-9a-f]{32}$ ]] || fail "the second computer has an id: $second"
[ "$first" = "$first_again" ] || fail "the id stays: $first, then $first_again"
[ "$first" != "$second" ] || fail "two data folders have two ids"
[ "$(cat "$root/first/machine-id")" = "$first" ] || fail "the id is kept in the data folder"
[ "$(stat -c %a "$root/first/machine-id")" = 600 ] || fail "the id file is readable by the user only"
[ "$(cat "$XDG_DATA_HOME/rackward/machine-id" 2>/dev/null)" = "$default" ] || fail "without --data-dir the id is kept in the per-user data folder"
[ "$default" != "$first" ] || fail "the per-user id is its own"
relative=$(cd "$root" && identity_of --data-dir first)
[ "$relative" = "$first" ] || fail "a relative data folder is the same folder: $relative"

if [ "$failures" -eq 0 ]; then echo "invoke paths and machine id: all passed"; fi
exit "$failures"
