#!/usr/bin/env bash
# protect_note_values and unprotect_note_values through `rackward invoke`, each call a process of its
# own: first with no session bus (the private key file), then with gnome-keyring on a private
# session bus (the Secret Service). HOME and the XDG folders are in a temporary folder.
set -u
rackward=$(realpath "$1")
failures=0
root=$(mktemp -d)
daemons=()
cleanup() {
  for pid in "${daemons[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$root"
}
trap cleanup EXIT

export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
key_file="$XDG_DATA_HOME/rackward/notes.key"

fail() {
  echo "FAILED: $1"
  failures=$((failures + 1))
}

# check DESCRIPTION ACTUAL EXPECTED
check() {
  [ "$2" == "$3" ] || fail "$1
  expected: $3
  actual:   $2"
}

# json EXPRESSION: evaluates a JavaScript expression over `input`, the JSON on standard input.
json() {
  node -e 'const input = JSON.parse(require("fs").readFileSync(0, "utf8")); const out = eval(process.argv[1]);
           process.stdout.write(typeof out === "string" ? out : JSON.stringify(out));' "$1"
}

invoke() {
  "$rackward" invoke "$@" 2>>"$root/stderr"
}

values='{"values":{"vendor:fabfilter":"{\"authMethod\":\"license_key\",\"licenseKey\":\"FF-1234-5678\"}","plugin:u-he:diva":"Serial is in the e-mail"}}'

# What opening gives back: the same texts, the members in key order.
opened_values='{"plugin:u-he:diva":"Serial is in the e-mail","vendor:fabfilter":"{\"authMethod\":\"license_key\",\"licenseKey\":\"FF-1234-5678\"}"}'

# --- No Secret Service: the key file. ---
: >"$root/stderr"
sealed=$(invoke protect_note_values "$values")
check "every value is sealed" "$(json 'Object.values(input).every((v) => v.startsWith("rk1:"))' <<<"$sealed")" "true"
check "the sealed values hold no note content" "$(grep -c "FF-1234\|Serial" <<<"$sealed")" "0"
check "the key file is the user's only" "$(stat -c %a "$key_file")" "600"
check "the data folder is the user's only" "$(stat -c %a "$XDG_DATA_HOME/rackward")" "700"
check "one warning names the key file" "$(cat "$root/stderr")" \
  "rackward: no Secret Service answered: Cannot autolaunch D-Bus without X11 \$DISPLAY; the key that protects your reinstall notes is kept in $key_file, readable by you only."

opened=$(invoke unprotect_note_values "{\"values\":$sealed}")
check "a second process opens what the first sealed" "$opened" "$opened_values"

tampered=$(json '{ const s = input["vendor:fabfilter"]; const i = 20; const c = s[i] === "A" ? "B" : "A";
  ({ values: { ...input, "vendor:fabfilter": s.slice(0, i) + c + s.slice(i + 1) } }) }' <<<"$sealed")
check "a flipped byte gives null and the other value still opens" "$(invoke unprotect_note_values "$tampered")" \
  '{"plugin:u-he:diva":"Serial is in the e-mail","vendor:fabfilter":null}'

moved=$(json '({ values: { "vendor:u-he": input["plugin:u-he:diva"], "vendor:plain": "Serial is in the e-mail" } })' <<<"$sealed")
check "a value moved to another note key and a plain text give null" "$(invoke unprotect_note_values "$moved")" \
  '{"vendor:plain":null,"vendor:u-he":null}'

check "nothing to seal answers nothing" "$(invoke protect_note_values '{"values":{}}')" "{}"

# Four processes that start at once with no key yet end up with one key.
export XDG_DATA_HOME="$root/racing"
for index in 1 2 3 4; do
  "$rackward" invoke protect_note_values "{\"values\":{\"vendor:$index\":\"note $index\"}}" >"$root/race-$index" 2>/dev/null &
done
wait
all=$(cat "$root"/race-* | node -e 'const lines = require("fs").readFileSync(0, "utf8").trim().split("\n");
  process.stdout.write(JSON.stringify({ values: Object.assign({}, ...lines.map((l) => JSON.parse(l))) }))')
check "racing processes share one key" "$(invoke unprotect_note_values "$all")" \
  '{"vendor:1":"note 1","vendor:2":"note 2","vendor:3":"note 3","vendor:4":"note 4"}'
check "racing processes leave one key file" "$(ls -A "$XDG_DATA_HOME/rackward" | grep -v lock)" "notes.key"

# --- gnome-keyring on a private session bus: the Secret Service. ---
export XDG_DATA_HOME="$root/keyring-data"
mkdir -p "$XDG_DATA_HOME" "$root/no-services"
cat >"$root/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$root</listen>
  <servicedir>$root/no-services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$root/bus.conf" --nofork --print-address=3 3>"$root/bus-address" 2>/dev/null &
daemons+=($!)
for _ in $(seq 100); do [ -s "$root/bus-address" ] && break; sleep 0.05; done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$root/bus-address")
export DBUS_SESSION_BUS_ADDRESS
printf 'keyring password' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
daemons+=($!)
for _ in $(seq 100); do
  timeout 5 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true && break
  sleep 0.1
done

: >"$root/stderr"
sealed=$(invoke protect_note_values "$values")
check "the Secret Service seals every value" "$(json 'Object.keys(input).length' <<<"$sealed")" "2"
check "no warning when the Secret Service answers" "$(cat "$root/stderr")" ""
check "no key file when the Secret Service answers" "$(ls -A "$XDG_DATA_HOME/rackward" | grep -v lock)" ""
check "the keyring holds one notes key" "$(timeout 5 gdbus call --session --dest org.freedesktop.secrets \
  --object-path /org/freedesktop/secrets --method org.freedesktop.Secret.Service.SearchItems "{'purpose': 'notes'}" |
  grep -o "/org/freedesktop/secrets/collection/[^']*" | wc -l)" "1"
check "a second process opens them with the key from the keyring" "$(invoke unprotect_note_values "{\"values\":$sealed}")" \
  "$opened_values"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
