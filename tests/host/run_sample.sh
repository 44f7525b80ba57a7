#!/usr/bin/env bash
# The sample game as ./run plays it: a first run that patches, signs in and follows the game server, a second run
# that downloads nothing, and a run with no server at all that still starts the game.
# usage: run_sample.sh JAR LIBRARY_PATH WORK_DIRECTORY SAMPLE_TOOLS
set -uo pipefail
jar=$1 libraries=$2 work=$3 tools=$4
rm -rf "$work" && mkdir -p "$work"
servers=
trap '[ -n "$servers" ] && kill "$servers" 2>/dev/null' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
host() {
    java -Djava.awt.headless=true -Djava.library.path="$libraries" -cp "$jar" \
        com.vornix.talvera.kemlo.TalveraMainActivity --headless "$@" >>"$work/host.out" 2>&1
}
# start OUT [--no-servers]: starts the servers, unless told not to, and sets $apk once the package is ready.
start() {
    local out=$1
    shift
    /usr/bin/python3 "$tools/sample_servers.py" --out "$out" "$@" >"$out.ready" 2>"$out.err" </dev/null &
    servers=$!
    for _ in $(seq 300); do
        grep -q '^ready ' "$out.ready" 2>/dev/null && break
        sleep 0.1
    done
    apk=$(sed -n 's/^ready //p' "$out.ready")
}
# Lua errors and failed assertions; the collector's notes on objects it freed first are no error of the game.
script_errors() { grep -E 'LUA ERROR|Error\]|Call Function\[|Assert' "$1" | grep -v 'NULL userdata'; }
count() { grep -c -- "$1" "$2"; }

start "$work/sample"
[ -f "$apk" ] || fail "the sample's servers start and build the package"
host --apk "$apk" --data "$work/data" --frames 240 --screenshot "$work/first.png" || fail "the first run ends cleanly"
log=$work/data/client.log requests=$work/sample/requests.log
[ "$(count 'sample Start' "$log")" = 1 ] || fail "the first run starts the scripts once"
[ "$(count 'GET /cdn/assets/ui/notice.txt' "$requests")" = 1 ] || fail "the first run fetches the changed file"
grep -q 'GET /zip/version/remote/2_1_v2.zip' "$requests" || fail "the first run fetches the difference list"
grep -q 'GET /login//ticket/sample.php?.*plat_user_name=sample' "$requests" || fail "the game signs in"
grep -q 'sample moved to' "$log" || fail "the game server moves the marker"
# The sample's tickets are "T" and eight hexadecimal digits.
grep -qE 'T[0-9A-F]{8}' "$log" && fail "no ticket in the log"
script_errors "$log" && fail "the first run has no script error"
/usr/bin/python3 - "$work/first.png" <<'PICTURE' || fail "the picture shows the marker"
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
orange = sum(1 for r, g, b in image.getdata() if r > 200 and 120 < g < 200 and b < 80)
blue = sum(1 for r, g, b in image.getdata() if b > 180 and r < 90)
sys.exit(0 if orange > 2000 and blue > 500 else 1)
PICTURE

: >"$requests"
host --apk "$apk" --data "$work/data" --frames 150 || fail "the second run ends cleanly"
[ "$(count 'sample Start' "$log")" = 1 ] || fail "the second run starts the scripts once"
grep -qE 'GET /(cdn/assets|zip/version/remote/.*\.zip)' "$requests" && fail "the second run downloads nothing"
grep -q 'GET /zip/version/remote/version.wvf' "$requests" || fail "the second run checks the version"

kill "$servers" && servers=
start "$work/offline" --no-servers
host --apk "$apk" --data "$work/offline-data" --frames 150 || fail "a run without servers ends cleanly"
[ "$(count 'sample Start' "$work/offline-data/client.log")" = 1 ] || fail "without servers the game still starts"
echo passed
