#!/usr/bin/env bash
# The window's toolkit is a module loaded only when the window opens: a command from the terminal
# loads neither GTK nor WebKit, and an executable without its module says so and exits 1.
set -u
rackward=$1
failures=0

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

loaded=$(LD_DEBUG=libs "$rackward" invoke get_machine_identity 2>&1 >/dev/null | grep -o 'calling init: [^ ]*' || true)
if [ -z "$loaded" ]; then
  fail "the loader reported the libraries it initialised"
elif grep -E 'libgtk|libwebkit|libjavascriptcore|librackward-window' <<<"$loaded"; then
  fail "rackward invoke loads no window library"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$rackward" "$work/rackward"
stderr=$(DISPLAY=:0 "$work/rackward" 2>&1 >/dev/null)
status=$?
expected="rackward: cannot open the window: cannot load /*/rackward/librackward-window.so: *"
if [ "$status" != 1 ] || [[ "$stderr" != $expected ]]; then
  fail "a missing window module is reported (status $status, stderr: $stderr)"
fi

if [ "$failures" -eq 0 ]; then echo "window module loading: all passed"; fi
exit "$failures"
