#!/usr/bin/env bash
# `rackward invoke` prints results on standard output (0), command errors on standard error (1)
# and rejections before the command runs (2). Both streams are compared whole: a rejection prints
# nothing on standard output.
set -u
rackward=$1
version=$2
failures=0

expect() {
  local description=$1 expected_status=$2 expected_stdout=$3 expected_stderr=$4
  shift 4
  local stdout stderr status
  stdout=$(mktemp) stderr=$(mktemp)
  "$rackward" "$@" >"$stdout" 2>"$stderr"
  status=$?
  if [ "$status" != "$expected_status" ] || [ "$(cat "$stdout")" != "$expected_stdout" ] ||
    [ "$(cat "$stderr")" != "$expected_stderr" ]; then
    echo "FAILED: $description (status $status)"
    echo "  stdout: $(cat "$stdout")"
    echo "  stderr: $(cat "$stderr")"
    failures=$((failures + 1))
  fi
  rm -f "$stdout" "$stderr"
}

expect "the version is printed" 0 "$version" "" --version
expect "an unknown command exits 2" 2 "" "rackward: command nope not found" invoke nope
expect "a missing savedUrl exits 2 naming it" 2 "" \
  'rackward: invalid argument `savedUrl` for command `get_rebuild_instructions`: missing required argument' \
  invoke get_rebuild_instructions '{"pluginName":"a","vendor":"","platform":"","version":"","formats":[]}'
expect "arguments that are not JSON exit 2" 2 "" \
  'rackward: invalid arguments for command `reveal_in_finder`: not valid JSON' invoke reveal_in_finder '{'
expect "a usage error exits 2" 2 "" "rackward: usage: rackward invoke [--data-dir DIR] NAME [JSON]" invoke
expect "a command's own failure exits 1 with its text" 1 "" "No plugin paths were provided." \
  invoke move_plugins_to_trash '{"paths":[]}'

if [ "$failures" -eq 0 ]; then echo "invoke exit statuses: all passed"; fi
exit "$failures"
