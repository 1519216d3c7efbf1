#!/usr/bin/env bash
# protect_note_values, unprotect_note_values, open_note_values and restore_note_key through
# `rackward invoke`, each call a process of its own: first with no session bus (private key files),
# then with gnome-keyring on a private session bus (the Secret Service), which keyring_tool fills
# with a key of the first versions and empties as a keyring reset does; there also a cloud
# account's key is kept and forgotten. HOME and the XDG folders
# are in a temporary folder.
set -u
rackward=$(realpath "$1")
keyring_tool=$(realpath "$2")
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
data_folder="$XDG_DATA_HOME/rackward"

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

# --- No Secret Service: the key files. ---
: >"$root/stderr"
sealed=$(invoke protect_note_values "$values")
key_file=$(ls "$data_folder"/notes-*.key)
key_id=$(basename "$key_file" .key | cut -c7-)
check "every value is sealed and names the key" \
  "$(json "Object.values(input).every((v) => v.startsWith('rk2:$key_id:'))" <<<"$sealed")" "true"
check "the sealed values hold no note content" "$(grep -c "FF-1234\|Serial" <<<"$sealed")" "0"
check "the key file is the user's only" "$(stat -c %a "$key_file")" "600"
check "the data folder is the user's only" "$(stat -c %a "$data_folder")" "700"
check "one warning names the folder of the key files" "$(cat "$root/stderr")" \
  "rackward: no Secret Service answered: Cannot autolaunch D-Bus without X11 \$DISPLAY; the key that protects your reinstall notes is kept in a key file in $data_folder, readable by you only."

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

check "open_note_values says which value is damaged, and why" \
  "$(invoke open_note_values "$tampered" | json '[input.values, input.unopened, input.report]')" \
  '[{"plugin:u-he:diva":"Serial is in the e-mail","vendor:fabfilter":null},{"vendor:fabfilter":{"reason":"damaged","keyId":null}},{"summary":"1 reinstall note cannot be opened. Rackward keeps it as it is.","reasons":["1 is damaged: the key is here, but the stored text was changed."],"restore":"","notices":[]}]'

# The key file goes missing: a new key seals what is saved meanwhile, in a file of its own.
mv "$key_file" "$root/backup.key"
check "without its key a value says which key is missing and how to bring it back" \
  "$(invoke open_note_values "{\"values\":$sealed}" | json 'input.report')" \
  '{"summary":"2 reinstall notes cannot be opened. Rackward keeps them as they are.","reasons":["2 were sealed with a key that is missing: this computer holds no key for your notes any more."],"restore":"To open them, bring the key back: restore the entries named “Rackward reinstall notes key” in your keyring (Passwords and Keys) from a backup, or copy the key files notes.key and notes-….key from a backup into '"$data_folder"'. Then restart Rackward. Rackward keeps every key it made, so the notes saved since stay readable.","notices":[]}'
newer=$(invoke protect_note_values '{"values":{"vendor:newer":"saved meanwhile"}}')
check "a new key goes into a file of its own" "$(ls "$data_folder" | grep -c '^notes-.*\.key$')" "1"
check "the new key is not the missing one" "$(test -e "$key_file" && echo there || echo missing)" "missing"
both=$(json "({ values: { ...input, ...$newer } })" <<<"$sealed")
check "the old values name a key that is not here" \
  "$(invoke open_note_values "$both" | json 'input.unopened["vendor:fabfilter"]')" \
  "{\"reason\":\"key-not-found\",\"keyId\":\"$key_id\"}"
check "a key brought back by its text joins the ring" \
  "$(invoke restore_note_key "{\"key\":\"$(head -n 1 "$root/backup.key")\"}")" "{\"keyId\":\"$key_id\"}"
check "with the key back, the old values open beside the newer one" "$(invoke unprotect_note_values "$both")" \
  '{"plugin:u-he:diva":"Serial is in the e-mail","vendor:fabfilter":"{\"authMethod\":\"license_key\",\"licenseKey\":\"FF-1234-5678\"}","vendor:newer":"saved meanwhile"}'
check "two key files" "$(ls "$data_folder" | grep -c '^notes-.*\.key$')" "2"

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
check "racing processes leave one key file" "$(ls -A "$XDG_DATA_HOME/rackward" | grep -v lock | grep -c '^notes-.*\.key$')" "1"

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

# A key that the first versions stored seals and opens: no new key is made.
first_key=$(node -e 'process.stdout.write(require("crypto").randomBytes(32).toString("base64"))')
"$keyring_tool" store-first-version-key "$first_key" || fail "keyring_tool could not store a key"
: >"$root/stderr"
sealed=$(invoke protect_note_values "$values")
check "the Secret Service seals every value" "$(json 'Object.keys(input).length' <<<"$sealed")" "2"
check "no warning when the Secret Service answers" "$(cat "$root/stderr")" ""
check "no key file when the Secret Service answers" "$(ls -A "$XDG_DATA_HOME/rackward" | grep -v lock)" ""
check "the key of the first versions seals: the keyring still holds one notes key" \
  "$("$keyring_tool" count notes)" "1"
check "a second process opens them with the key from the keyring" "$(invoke unprotect_note_values "{\"values\":$sealed}")" \
  "$opened_values"

# The keyring is reset: the notes say that no key is here, a new key is made for what is saved
# meanwhile, and the first key brought back opens the old notes beside the new ones.
"$keyring_tool" remove notes || fail "keyring_tool could not empty the keyring"
check "after a keyring reset, no key is here" \
  "$(invoke open_note_values "{\"values\":$sealed}" | json 'Object.values(input.unopened).map((u) => u.reason).join()')" \
  "no-key,no-key"
newer=$(invoke protect_note_values '{"values":{"vendor:newer":"saved meanwhile"}}')
check "a new key in the keyring" "$("$keyring_tool" count notes)" "1"
restored=$(invoke restore_note_key "{\"key\":\"$first_key\"}")
check "the first key is kept beside the new one" "$("$keyring_tool" count notes)" "2"
check "a key brought back answers with its id" "$(json 'input.keyId.length' <<<"$restored")" "12"
both=$(json "({ values: { ...input, ...$newer } })" <<<"$sealed")
check "with the first key back, every value opens" "$(invoke unprotect_note_values "$both")" \
  '{"plugin:u-he:diva":"Serial is in the e-mail","vendor:fabfilter":"{\"authMethod\":\"license_key\",\"licenseKey\":\"FF-1234-5678\"}","vendor:newer":"saved meanwhile"}'
check "no key file after all" "$(ls -A "$XDG_DATA_HOME/rackward" | grep -v lock)" ""

# A cloud account's key goes into the keyring under its user id, apart from the ring.
user=5f0c2a1e-7d3b-4c6a-9e21-0b8d4f6a2c13
invoke create_account_key "{\"userId\":\"$user\",\"password\":\"correct horse\"}" >/dev/null
check "the account key is in the keyring" "$("$keyring_tool" count account)" "1"
check "the account key is no key of the ring" "$("$keyring_tool" count notes)" "2"
check "the account key is found there" "$(invoke has_account_key "{\"userId\":\"$user\"}")" "true"
check "forgetting it answers null" "$(invoke forget_account_key "{\"userId\":\"$user\"}")" "null"
check "the keyring holds no account key after sign-out" "$("$keyring_tool" count account)" "0"
check "no account key file either" "$(ls -A "$XDG_DATA_HOME/rackward" | grep -c account-)" "0"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
