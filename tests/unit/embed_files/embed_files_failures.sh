#!/usr/bin/env bash
# embed_files fails the build, with a message naming the path, when an input is missing or the
# output cannot be written; a good input gives a source that carries its bytes.
set -u
embed_files=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() {
  local description=$1 expected_status=$2 expected_stderr=$3
  shift 3
  local stderr status
  "$embed_files" "$@" >/dev/null 2>"$work/stderr"
  status=$?
  stderr=$(cat "$work/stderr")
  if [ "$status" != "$expected_status" ] || [ "$stderr" != "$expected_stderr" ]; then
    echo "FAILED: $description (status $status, stderr: $stderr)"
    failures=$((failures + 1))
  fi
}

printf 'AB' >"$work/catalogue.json"
mkdir -p "$work/assets/sub" && printf 'x' >"$work/assets/sub/a.txt"
expect "a missing text input fails" 1 "embed_files: cannot read $work/missing.json" \
  --text "$work/missing.json" rackward::catalogue "$work/out.cpp"
expect "a missing folder fails" 1 "embed_files: no folder $work/nowhere" \
  --folder "$work/nowhere" rackward::assets "$work/out.cpp"
expect "an output that cannot be written fails" 1 "embed_files: cannot write $work/no/such/folder/out.cpp" \
  --text "$work/catalogue.json" rackward::catalogue "$work/no/such/folder/out.cpp"
[ -e "$work/out.cpp" ] && { echo "FAILED: a failed run left an output behind"; failures=$((failures + 1)); }
expect "a text input is embedded" 0 "" --text "$work/catalogue.json" rackward::catalogue "$work/out.cpp"
grep -q ' 65, 66, 0};' "$work/out.cpp" || { echo "FAILED: the bytes of AB are not in the output"; failures=$((failures + 1)); }
expect "a folder is embedded" 0 "" --folder "$work/assets" rackward::assets "$work/assets.cpp"
grep -q '{"/sub/a.txt", {asset_0, sizeof(asset_0) - 1}, 1u}' "$work/assets.cpp" ||
  { echo "FAILED: the folder's file is not listed"; failures=$((failures + 1)); }

if [ "$failures" -eq 0 ]; then echo "embed_files: all passed"; fi
exit "$failures"
