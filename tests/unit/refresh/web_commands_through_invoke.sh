#!/usr/bin/env bash
# Both web commands through `rackward invoke` against the stand-in site started here on a free
# loopback port: progress lines come first and the result last, errors go to standard error, and a
# rebuild plan keeps the assistant's member order with the members the command adds at the end.
set -u
rackward=$1
maker_site=$2
failures=0
work=$(mktemp -d)
key=TestKey0123456789abcdefg

# A plan of the assistant's own under /canned: its members in an order no composer would choose, a
# returned link without a scheme (so it is never requested), and links in its texts.
cat >"$work/canned_plan.json" <<'PLAN'
{"zeta":"first member stays first","notes":"Read https://gone.example/notes first.\n\nThen install.",
 "steps":["Open www.example.com/download and run it.",7,"https://gone.example/step"],
 "download_url":"www.example.com/download","requiresLogin":1}
PLAN

RACKWARD_ASSISTANT_KEY=$key "$maker_site" --quiet --port 0 --answer /canned/api/rebuild-assistant 200 "$work/canned_plan.json" \
  >"$work/port" 2>"$work/site.log" &
site_pid=$!
trap 'kill "$site_pid" 2>/dev/null; wait "$site_pid" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  sleep 0.05
done
port=$(head -n 1 "$work/port")
if [ -z "$port" ]; then
  echo "FAILED: the stand-in did not print its port"
  exit 1
fi
site="http://127.0.0.1:$port"

fail() {
  echo "FAILED: $1"
  echo "  stdout: $(cat "$work/stdout")"
  echo "  stderr: $(cat "$work/stderr")"
  failures=$((failures + 1))
}

run() {
  HOME="$work/home" XDG_DATA_HOME="$work/data" RACKWARD_SITE_URL=${SITE_URL:-$site} RACKWARD_ASSISTANT_KEY=${ASSISTANT_KEY:-$key} \
    "$rackward" invoke "$@" >"$work/stdout" 2>"$work/stderr"
}

mkdir -p "$work/home"
run refresh_vendor_alias_cache
status=$?
cache="$work/data/rackward/vendor_aliases.json"
[ "$status" = 0 ] || fail "a first refresh succeeds (status $status)"
[ "$(head -n 1 "$work/stdout")" = "Rackward: checking vendor alias manifest..." ] || fail "the first line is the first progress line"
[[ "$(tail -n 1 "$work/stdout")" == '"Updated vendor aliases to version 1: '*' entries cached at '"$cache"'"' ]] ||
  fail "the result comes last"
[ "$(grep -vc '^Rackward: ' "$work/stdout")" = 1 ] || fail "every other line is a progress line"
[ ! -e "$work/home/Library" ] || fail "nothing is written under ~/Library"

run refresh_vendor_alias_cache
[ "$(tail -n 1 "$work/stdout")" = '"Vendor aliases already current at version 1."' ] || fail "a second refresh finds the cache current"

saved=$site/stand-in/status/200
arguments='{"pluginName":"Mystery","vendor":"Nobody","platform":"macOS","version":"","formats":["VST3"],"savedUrl":"'$saved'"}'
run get_rebuild_instructions "$arguments"
status=$?
[ "$status" = 0 ] || fail "a plan is returned (status $status)"
[ "$(cat "$work/stdout")" = '{"rebuildMethod":"web_search","managerName":"","requiresLogin":false,"requiresIlok":false,'\
'"requiresLicenseManager":false,"steps":["Search the web for the official download page of Mystery by Nobody",'\
'"Download the macOS installer (VST3) and run it",'\
'"Enter the licence details from your purchase e-mail when the plug-in asks for them","Rescan plug-ins in your DAW"],'\
'"notes":"The vendor catalogue has no entry for Nobody","downloadUrl":"'$saved'","urlVerified":"saved_vendor_link",'\
'"actionLabel":"Download"}' ] || fail "the stand-in's plan keeps its order, takes the saved link in place and ends with the added members"

SITE_URL=$site/canned run get_rebuild_instructions "$arguments"
status=$?
[ "$status" = 0 ] || fail "the canned plan is returned (status $status)"
[ "$(cat "$work/stdout")" = '{"zeta":"first member stays first","notes":"Read first. Then install",'\
'"steps":["Open '$saved' and run it"],"download_url":"www.example.com/download","requiresLogin":1,'\
'"downloadUrl":"'$saved'","urlVerified":"saved_vendor_link","actionLabel":"Download"}' ] ||
  fail "the assistant's members keep their order and the added ones follow in the order they are set"

ASSISTANT_KEY=WrongKey0123456789abcdef run get_rebuild_instructions "$arguments"
status=$?
[ "$status" = 1 ] || fail "a refused key is a command error (status $status)"
[ "$(cat "$work/stderr")" = 'Rebuild Assistant returned status 401 Unauthorized: {"error":"A valid x-rackward-key header is required."}' ] ||
  fail "the refusal is reported with its status and body"
if grep -q "WrongKey0123456789abcdef" "$work/stdout" "$work/stderr"; then fail "the access key is never shown"; fi

exit $((failures > 0))
