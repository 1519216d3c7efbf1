#!/usr/bin/env bash
# The notes key of a cloud account through `rackward invoke`, each call a process of its own and
# each computer a data folder of its own, with no Secret Service (the key kept in a private file):
# made at sign-up with libsodium's moderate limits, unlocked with the password on a second computer,
# used to seal and open a note, forgotten at sign-out; a password never shows in what a process says.
set -u
rackward=$(realpath "$1")
failures=0
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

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

# on COMPUTER COMMAND [JSON]: runs the command with that computer's data folder; what it says on
# standard error goes to $root/said.
on() {
  XDG_DATA_HOME="$root/$1" "$rackward" invoke "${@:2}" 2>>"$root/said"
}

user=5f0c2a1e-7d3b-4c6a-9e21-0b8d4f6a2c13
password="correct horse battery"
: >"$root/said"

created=$(on first create_account_key "{\"userId\":\"$user\",\"password\":\"$password\"}")
check "both wrapped forms use the moderate limits" \
  "$(json '[input.passwordWrappedKey.kind, input.passwordWrappedKey.opslimit, input.passwordWrappedKey.memlimit,
            input.recoveryWrappedKey.kind, input.recoveryWrappedKey.opslimit, input.recoveryWrappedKey.memlimit]' <<<"$created")" \
  '["password",3,268435456,"recovery-code",3,268435456]'
check "the recovery code is nine groups of four" \
  "$(json '/^([0-9A-HJKMNP-TV-Z]{4}-){8}[0-9A-HJKMNP-TV-Z]{4}$/.test(input.recoveryCode)' <<<"$created")" "true"
check "the key is kept on the first computer, readable by its user only" \
  "$(stat -c %a "$root/first/rackward/account-$user.key")" "600"
password_wrapped=$(json 'input.passwordWrappedKey' <<<"$created")

sealed=$(on first seal_cloud_note_values "{\"userId\":\"$user\",\"values\":{\"vendor:fabfilter\":\"FF-1234-5678\"}}")
check "a note goes to the cloud sealed" "$(json 'input["vendor:fabfilter"].startsWith("rkc1:")' <<<"$sealed")" "true"
check "the sealed note holds no licence key" "$(grep -c "FF-1234" <<<"$sealed")" "0"

check "the second computer holds no key before signing in" \
  "$(on second has_account_key "{\"userId\":\"$user\"}")" "false"
on second unlock_account_key "{\"userId\":\"$user\",\"password\":\"wrong\",\"wrappedKey\":$password_wrapped}" >/dev/null
check "a wrong password does not unlock the key" "$(tail -n 1 "$root/said")" \
  "The password does not open the notes key of this account."
check "unlocking with the password answers null" \
  "$(on second unlock_account_key "{\"userId\":\"$user\",\"password\":\"$password\",\"wrappedKey\":$password_wrapped}")" \
  "null"
check "the second computer opens the note sealed on the first" \
  "$(on second open_cloud_note_values "{\"userId\":\"$user\",\"values\":$sealed}")" \
  '{"values":{"vendor:fabfilter":"FF-1234-5678"},"unopened":{}}'

check "signing out forgets the key" "$(on second forget_account_key "{\"userId\":\"$user\"}")" "null"
check "no key file is left" "$(ls "$root/second/rackward" | grep -c account-)" "0"
check "the key is gone" "$(on second has_account_key "{\"userId\":\"$user\"}")" "false"

long=$(printf 'p%.0s' $(seq 1025))
on first create_account_key "{\"userId\":\"$user\",\"password\":\"$long\"}" >/dev/null
check "a password of more than 1024 bytes is refused without being repeated" "$(tail -n 1 "$root/said")" \
  "rackward: invalid argument \`password\` for command \`create_account_key\`: expected 1 to 1024 bytes"
check "no password is ever said" "$(grep -c -e "$password" -e "ppppp" "$root/said")" "0"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
