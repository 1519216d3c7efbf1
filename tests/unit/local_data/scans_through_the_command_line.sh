#!/usr/bin/env bash
# `rackward scans` lists what `rackward invoke` stored in the same data folder, as text and as JSON,
# marks this computer's scans, and exits 0, 1 (a file it cannot read) or 2 (a usage error) as
# `rackward invoke` does. Standard output and standard error are compared whole.
set -u
rackward=$1
failures=0
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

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

data="$folder/data"
expect "nothing stored yet" 0 "No scans are stored in $data/rackward.sqlite3." "" scans --data-dir "$data"
expect "nothing stored yet, as JSON" 0 "[]" "" scans --json --data-dir "$data"
if [ -e "$data" ]; then
  echo "FAILED: listing created the data folder"
  failures=$((failures + 1))
fi

# This computer as the scans name it.
identity=$("$rackward" invoke get_machine_identity)
name=$(printf '%s' "$identity" | sed -e 's/^{"name":"\([^"]*\)","platform":"\([^"]*\)",.*$/\1/')
platform=$(printf '%s' "$identity" | sed -e 's/^{"name":"\([^"]*\)","platform":"\([^"]*\)",.*$/\2/')

here="{\\\"id\\\":\\\"2025-03-05T14:07:09.123Z\\\",\\\"machineName\\\":\\\"$name\\\",\\\"platform\\\":\\\"$platform\\\",\\\"scannedAt\\\":\\\"2025-03-05T14:07:09.123Z\\\",\\\"plugins\\\":[{},{},{}]}"
elsewhere='{\"id\":\"2024-11-01T09:00:00.000Z\",\"machineName\":\"Old Mac\",\"platform\":\"macOS\",\"scannedAt\":\"2024-11-01T09:00:00.000Z\",\"plugins\":[{}]}'
printf '{"put":["%s","%s"],"remove":[],"activeScanId":"2025-03-05T14:07:09.123Z"}' "$here" "$elsewhere" >"$folder/change.json"
expect "a change read from standard input is stored" 0 "null" "" \
  invoke --data-dir "$data" change_scan_history - <"$folder/change.json"

width=${#name}
[ "$width" -lt 8 ] && width=8
expected_text=$(printf '%-24s  %-*s  %-8s  %8s  %s\n%-24s  %-*s  %-8s  %8s  %s\n%-24s  %-*s  %-8s  %8s  %s' \
  "Scanned at" "$width" "Computer" "Platform" "Plug-ins" "This computer" \
  "2025-03-05T14:07:09.123Z" "$width" "$name" "$platform" 3 "yes" \
  "2024-11-01T09:00:00.000Z" "$width" "Old Mac" "macOS" 1 "no")
expect "the scans are listed newest first, this computer's marked" 0 "$expected_text" "" scans --data-dir "$data"
expect "the scans as JSON" 0 \
  "[{\"id\":\"2025-03-05T14:07:09.123Z\",\"scannedAt\":\"2025-03-05T14:07:09.123Z\",\"machineName\":\"$name\",\"platform\":\"$platform\",\"machineId\":\"\",\"pluginCount\":3,\"thisComputer\":true},{\"id\":\"2024-11-01T09:00:00.000Z\",\"scannedAt\":\"2024-11-01T09:00:00.000Z\",\"machineName\":\"Old Mac\",\"platform\":\"macOS\",\"machineId\":\"\",\"pluginCount\":1,\"thisComputer\":false}]" \
  "" scans --data-dir="$data" --json

expect "a usage error exits 2" 2 "" "rackward: usage: rackward scans [--data-dir DIR] [--json]" scans --all
expect "a missing folder exits 2" 2 "" "rackward: --data-dir needs a folder" scans --data-dir

other="$folder/other"
mkdir -p "$other"
printf 'not a database at all' >"$other/rackward.sqlite3"
expect "a damaged file is reported and left alone by a listing" 1 "" \
  "The local data file $other/rackward.sqlite3 is damaged (file is not a database)." scans --data-dir "$other"
if [ "$(cat "$other/rackward.sqlite3")" != "not a database at all" ] || [ "$(ls "$other")" != "rackward.sqlite3" ]; then
  echo "FAILED: the listing changed the damaged file"
  failures=$((failures + 1))
fi

if [ "$failures" -eq 0 ]; then echo "scans through the command line: all passed"; fi
exit "$failures"
