#!/usr/bin/env bash
# What only some commands need lives in modules that are loaded when such a command runs: a command
# from the terminal loads neither the window's toolkit, nor libcurl, nor GIO and libsecret unless it
# needs them, and an executable without its modules says so and still runs the other commands.
set -u
rackward=$1
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/plugins"

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# Runs a command with HOME, the data folder and the site in the work folder (nothing listens on the
# site's port); leaves its status, standard output and standard error there.
run() {
  local program=$1
  shift
  HOME="$work/home" XDG_DATA_HOME="$work/data" RACKWARD_SITE_URL=http://127.0.0.1:9 \
    "$program" invoke "$@" >"$work/stdout" 2>"$work/stderr"
  echo $? >"$work/status"
}

# The shared objects that the loader initialised while the command ran, one a line.
initialised() {
  LD_DEBUG=libs run "$rackward" "$@"
  grep -o 'calling init: [^ ]*' "$work/stderr" | sed 's/^calling init: //'
}

window='libgtk|libwebkit|libjavascriptcore|librackward-window'
network='libcurl|librackward-network'
desktop='libgio|libsecret|librackward-desktop'
rebuild='{"pluginName":"Mystery","vendor":"Nobody","platform":"macOS","version":"","formats":["VST3"],"savedUrl":""}'
scan='{"options":{"includePaths":["'$work/plugins'"],"excludePaths":[]}}'
touch "$work/plugins/Old.vst3" "$work/plugins/Older.vst3"

# Each case: the command; its arguments; what it must load; what it must not.
while IFS=';' read -r command arguments loads avoids; do
  loaded=$(initialised "$command" ${arguments:+"$arguments"})
  if [ -z "$loaded" ]; then
    fail "$command: the loader reported the libraries it initialised"
    continue
  fi
  if [ -n "$loads" ] && ! grep -qE "$loads" <<<"$loaded"; then fail "$command loads $loads"; fi
  if found=$(grep -E "$avoids" <<<"$loaded"); then fail "$command loads none of $avoids, found: $found"; fi
done <<CASES
get_machine_identity;;;$window|$network|$desktop
scan_plugins;$scan;;$window|$network|$desktop
refresh_vendor_alias_cache;;librackward-network;$window|$desktop
get_rebuild_instructions;$rebuild;librackward-network;$window|$desktop
move_plugins_to_trash;{"paths":["$work/plugins/Old.vst3"]};librackward-desktop;$window|$network
CASES
[ ! -e "$work/plugins/Old.vst3" ] || fail "the module's Trash took the plug-in"

# The executable alone, without the modules of its build or an installation.
alone="$work/alone/rackward"
mkdir -p "$work/alone"
cp "$rackward" "$alone"
missing="cannot load /*/rackward/librackward"

stderr=$(DISPLAY=:0 "$alone" 2>&1 >/dev/null)
status=$?
expected="rackward: cannot open the window: $missing-window.so: *"
if [ "$status" != 1 ] || [[ "$stderr" != $expected ]]; then
  fail "a missing window module is reported (status $status, stderr: $stderr)"
fi

run "$alone" get_rebuild_instructions "$rebuild"
expected="Could not create Rebuild Assistant client: $missing-network.so: *"
if [ "$(cat "$work/status")" != 1 ] || [[ "$(cat "$work/stderr")" != $expected ]]; then
  fail "a missing network module is the command's error (status $(cat "$work/status"), stderr: $(cat "$work/stderr"))"
fi

run "$alone" move_plugins_to_trash '{"paths":["'$work/plugins/Older.vst3'"]}'
expected="Plugin files were not moved to Trash: $missing-desktop.so: *"
if [ "$(cat "$work/status")" != 1 ] || [[ "$(cat "$work/stderr")" != $expected ]]; then
  fail "a missing desktop module is the command's error (status $(cat "$work/status"), stderr: $(cat "$work/stderr"))"
fi
[ -e "$work/plugins/Older.vst3" ] || fail "without the desktop module nothing moves"

run "$alone" get_machine_identity
[ "$(cat "$work/status")" = 0 ] || fail "a command that needs no module runs without them"

if [ "$failures" -eq 0 ]; then echo "module loading: all passed"; fi
exit "$failures"
