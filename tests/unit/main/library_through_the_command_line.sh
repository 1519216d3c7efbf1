#!/usr/bin/env bash
# `rackward scan`, `diff`, `export` and `import` through the real executable, each a process of its
# own on data folders in a temporary folder: the texts and exit statuses, a library with a note
# moved to a second computer's data folder under a passphrase, and files that are refused without
# any change. No session bus: the notes keys are key files in each computer's data folder.
set -u
rackward=$(realpath "$1")
failures=0
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$root/runtime"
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

# computer NAME: a home of its own, so that each computer has its own notes key.
computer() {
  export HOME="$root/$1/home" XDG_DATA_HOME="$root/$1/data" XDG_CONFIG_HOME="$root/$1/config"
  export XDG_CACHE_HOME="$root/$1/cache"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  data="$root/$1/rackward"
}

# run ARGUMENTS...: standard output in $out, standard error in $err, the exit status in $status.
run() {
  out=$("$rackward" "$@" 2>"$root/stderr" </dev/null)
  status=$?
  err=$(cat "$root/stderr")
}

plugins="$root/plugins"
mkdir -p "$plugins/Space Echo.vst3/Contents" "$plugins/Tape Delay.vst3/Contents"

computer first
for command in scan diff export import; do
  run "$command" --help
  check "$command --help prints its usage and succeeds" "$status:$(head -1 <<<"$out" | cut -d' ' -f1-3)" \
    "0:usage: rackward $command"
done

run scan --data-dir "$data" --folder "$plugins"
check "a scan prints one line and succeeds" "$status:$out:$err" "0:Scan complete. 2 plugins found.:"
if command -v script >/dev/null; then
  on_terminal=$(script -qec "'$rackward' scan --data-dir '$root/terminal' --folder '$plugins'" /dev/null </dev/null)
  check "on a terminal the scan shows the folders walked and the plug-ins found" \
    "$(grep -c "Scanning folder [0-9]* of [0-9]*, [0-9]* plug-ins\? found: " <<<"$on_terminal"):$(tail -1 <<<"$on_terminal" | tr -d '\r' | sed 's/.*\x1b\[K//')" \
    "1:Scan complete. 2 plugins found."
fi
rm -rf "$plugins/Tape Delay.vst3"
mkdir -p "$plugins/Plate Reverb.vst3/Contents"
run scan --data-dir "$data" --folder "$plugins"
check "the second scan is stored too" "$status:$out" "0:Scan complete. 2 plugins found."

run diff --data-dir "$data" --json
check "the newest two scans of this computer are compared by default" \
  "$status:$(json '[input.counts, input.vendors.flatMap((v) => [...v.added, ...v.removed].map((p) => p.name))]' <<<"$out")" \
  '0:[{"added":1,"removed":1,"changed":0},["Plate Reverb","Tape Delay"]]'
out_json=$out
older=$(json 'input.older.id' <<<"$out")
newer=$(json 'input.newer.id' <<<"$out")
run diff --data-dir "$data" "$newer" "$older"
check "two named scans are compared in the order given" "$status:$(head -2 <<<"$out" | tail -1)" \
  "0:  to $older ($(hostname), 2 plugins): 1 added, 1 removed, 0 versions changed."
compared=$("$rackward" invoke --data-dir "$data" compare_scans "{\"olderScanId\":\"$older\",\"newerScanId\":\"$newer\"}" 2>/dev/null)
check "the window's comparison is the command line's" "$compared" "$out_json"
check "a comparison names both scans or neither" \
  "$("$rackward" invoke --data-dir "$data" compare_scans "{\"olderScanId\":\"$older\"}" 2>&1; echo ":$?")" \
  "rackward: invalid argument \`newerScanId\` for command \`compare_scans\`: expected both scan ids or neither
:2"
run diff --data-dir "$data" "$older" missing-scan
check "a scan that is not stored is a failure" "$status:$out:$err" "1::No scan with the id missing-scan is stored."

key="plugin:space-echo"
note='{"authMethod":"license_key","licenseKey":"SE-0042"}'
sealed=$("$rackward" invoke --data-dir "$data" protect_note_values \
  "{\"values\":{\"$key\":$(json 'JSON.stringify(JSON.stringify(input))' <<<"$note")}}" 2>/dev/null | json "input['$key']")
"$rackward" invoke --data-dir "$data" change_notes \
  "{\"put\":{\"$key\":\"$sealed\"},\"remove\":[],\"noteUpdatedAt\":{\"$key\":\"2026-01-02T03:04:05.000Z\"}}" \
  >/dev/null 2>&1 || fail "the note could not be stored"

printf 'correct horse battery\n' >"$root/passphrase"
printf 'wrong horse\n' >"$root/wrong"
library="$root/studio.rackward"
run export --data-dir "$data" --out "$library" --all --passphrase-file "$root/passphrase"
check "the whole history and the note are exported" "$status:$out" "0:Exported 2 scans and 1 note to $library."
check "the note's content is not in the file in the clear" "$(grep -c 'SE-0042' "$library")" "0"
run export --data-dir "$data" --out "$root/plain.rackward" --without-notes
check "an export without notes says so" "$status:$out" "0:Exported 1 scan without notes to $root/plain.rackward."
run export --data-dir "$data" --out "$root/library.csv" --csv
check "the CSV has a header row and a row per plug-in" "$status:$(head -1 "$root/library.csv" | tr -d '\r'):$(wc -l <"$root/library.csv")" \
  "0:Name,Vendor,Formats,Versions,Paths,Installed here,Package:3"
run export --data-dir "$data" --out "$root/never.rackward"
check "without a passphrase file and no terminal, the export is a usage error" "$status:$([ -e "$root/never.rackward" ] && echo written)" "2:"

computer second
truncated="$root/truncated.rackward"
head -c 200 "$library" >"$truncated"
newer_file="$root/newer.rackward"
sed 's/"version":"1.0"/"version":"2.0"/' "$library" >"$newer_file"
for refused in "$truncated:$root/passphrase:The library file $truncated is damaged or incomplete" \
  "$newer_file:$root/passphrase:The library file $newer_file was written by a newer version of Rackward (format 2.0; this version reads 1.x). Open it with a newer Rackward. Nothing was imported." \
  "$library:$root/wrong:The passphrase does not open the notes of this library file, or the file was changed after it was written. Nothing was imported."; do
  IFS=: read -r file passphrase expected <<<"$refused"
  run import "$file" --data-dir "$data" --passphrase-file "$passphrase"
  check "$(basename "$file") with $(basename "$passphrase") is refused" "$status:${err:0:${#expected}}" "1:$expected"
  run scans --data-dir "$data" --json
  check "after $(basename "$file") with $(basename "$passphrase") no scan is stored" "$out" "[]"
done

run import "$library" --data-dir "$data" --passphrase-file "$root/passphrase"
check "the library is imported" "$status:$(sed -n 2p <<<"$out")" "0:Scans: 2 added, 0 updated, 0 already here."
opened=$("$rackward" invoke --data-dir "$data" read_notes 2>/dev/null | json "({values: {'$key': input.notes['$key']}})")
check "the note opens with the second computer's key" \
  "$("$rackward" invoke --data-dir "$data" unprotect_note_values "$opened" 2>/dev/null)" "$(json "({'$key': JSON.stringify(input)})" <<<"$note")"
run import "$library" --data-dir "$data" --passphrase-file "$root/passphrase"
check "importing again adds nothing" "$status:$(sed -n 2p <<<"$out")" "0:Scans: 0 added, 0 updated, 2 already here."

for usage in "import" "export --data-dir $data" "diff one two three" "scan --folder"; do
  # shellcheck disable=SC2086
  run $usage
  check "rackward $usage is a usage error" "$status:$(head -c 10 <<<"$err")" "2:rackward: "
done

[ "$failures" -eq 0 ] && echo "all library commands passed"
exit $((failures > 0))
