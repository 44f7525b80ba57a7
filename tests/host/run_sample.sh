#!/usr/bin/env bash
# The sample game as ./run plays it: a first run that patches and plays the journey of journey.txt (sign-in, walking
# by tap and by stick, the chat) beside a second player, a second run that downloads nothing, and a run with no
# server at all that still starts the game.
# usage: run_sample.sh JAR LIBRARY_PATH WORK_DIRECTORY SAMPLE_TOOLS
set -uo pipefail
jar=$1 libraries=$2 work=$3 tools=$4
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
servers= watcher=
trap '[ -n "$servers" ] && kill "$servers" 2>/dev/null; [ -n "$watcher" ] && kill "$watcher" 2>/dev/null' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
host() {
    java -Djava.awt.headless=true -Djava.library.path="$libraries" -cp "$jar" \
        org.quellix.launcher.Launcher --headless "$@" >>"$work/host.out" 2>&1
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
# Error lines; the collector's notes on script objects it freed first are no error of the game.
script_errors() { grep -E '\(Error\)|LUA ERROR|Assert' "$1" | grep -v 'NULL userdata'; }
count() { grep -c -- "$1" "$2"; }

start "$work/sample"
[ -f "$apk" ] || fail "the sample's servers start and build the package"
# A second player, beside the game, sees what the server passes on.
/usr/bin/python3 "$here/journey_watcher.py" "$tools" "$work/sample" Aria "$work/watcher.txt" \
    >"$work/watcher.out" 2>&1 &
watcher=$!
host --apk "$apk" --data "$work/data" --frames 600 --input "$here/journey.txt" --screenshot "$work/first.png" ||
    fail "the first run ends cleanly"
wait "$watcher" || fail "the second player signs in and listens: $(cat "$work/watcher.out")"
watcher=
log=$work/data/client.log requests=$work/sample/requests.log game=$work/sample/game.log
[ "$(count 'sample Start' "$log")" = 1 ] || fail "the first run starts the scripts once"
grep -q 'sample Start, scripts patched by the first run' "$log" || fail "the first run plays the patched scripts"
[ "$(count 'GET /cdn/assets/ui/notice.txt' "$requests")" = 1 ] || fail "the first run fetches the changed file"
grep -q 'GET /zip/version/remote/2_1_v2.zip' "$requests" || fail "the first run fetches the difference list"
grep -q 'sample sign-in window shown' "$log" || fail "the sign-in window loads from its layout file"
grep -q 'GET /login//ticket/sample.php?.*plat_user_name=Aria' "$requests" || fail "the typed name signs in"
grep -qx 'hello Aria' "$game" || fail "the game greets the game server with its ticket and name"
# From (400, 640) to world point (700, 760): the way points of FindWay, at the centres of their zone cells.
[ "$(grep -m3 '^walk Aria ' "$game" | tr '\n' ';')" = 'walk Aria 400 656;walk Aria 496 752;walk Aria 688 752;' ] ||
    fail "a tap walks the way that FindWay finds: $(grep '^walk Aria ' "$game" | tr '\n' ';')"
grep -qE '^walk Aria (69[0-9]|[7-9][0-9][0-9]|1[0-9]{3}) 752$' "$game" || fail "the stick walks Aria to the right"
[ "$(count '^walk Aria ' "$game")" = 4 ] || fail "taps on the chat box walk no one"
[ "$(grep '^say Aria ' "$game")" = 'say Aria Hello <b>there</b>' ] ||
    fail "the chat line reaches the server once, as typed"
grep -qx 'move Aria 688 752' "$work/watcher.txt" || fail "the other player sees the moves: $(cat "$work/watcher.txt")"
grep -qx 'heard Aria Hello <b>there</b>' "$work/watcher.txt" || fail "the other player hears the chat line"
grep -q 'sample heard Aria: Hello <b>there</b>' "$log" || fail "the chat line comes back to the chat list"
grep -q 'sample heard Watcher: Welcome, Aria' "$log" || fail "the other player's line reaches the chat list"
grep -q 'sample reply to Watcher' "$log" || fail "the speaker's name is a link"
# The sample's tickets are "T" and eight hexadecimal digits.
grep -qE 'T[0-9A-F]{8}' "$log" && fail "no ticket in the log"
script_errors "$log" && fail "the first run has no error"
/usr/bin/python3 - "$work/first.png" <<'PICTURE' || fail "the picture shows the field, Aria and the chat"
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
def near(pixel, colour, spread=24):
    return all(abs(a - b) <= spread for a, b in zip(pixel, colour))
def count(colour, box=(0, 0, width, height), spread=24):
    return sum(1 for pixel in image.crop(box).getdata() if near(pixel, colour, spread))
# Aria's sprite, 24 x 32 on its bottom centre, where the camera keeps her.
aria = (width // 2 - 12, height // 2 - 32, width // 2 + 12, height // 2)
checks = {
    "grass": count((70, 140, 60)) > 100000,
    "grass lit and shaded by its blades": min(count((118, 178, 78), spread=12), count((40, 100, 42), spread=12)) > 1000,
    "sand blended in": count((210, 190, 130), (452, 0, width, height)) > 2000,
    "the chat box": near(image.getpixel((300, 520)), (20, 24, 32), 12),
    "the speakers' badges": count((230, 190, 60), (0, 448, 452, height)) > 300,
    "Aria's red tunic at the centre, the camera following": count((196, 48, 60), aria) > 40,
    "the grass about her figure": count((70, 140, 60), aria) > 60,
}
failed = [name for name, ok in checks.items() if not ok]
print("missing: " + ", ".join(failed), file=sys.stderr) if failed else None
sys.exit(1 if failed else 0)
PICTURE

: >"$requests"
host --apk "$apk" --data "$work/data" --frames 150 --input "$here/skip_film.txt" || fail "the second run ends cleanly"
[ "$(count 'sample Start' "$log")" = 1 ] || fail "the second run starts the scripts once"
grep -q 'sample Start, scripts patched by the first run' "$log" || fail "the second run plays the patched scripts"
grep -qE 'GET /(cdn/|zip/version/remote/.*\.zip)' "$requests" && fail "the second run downloads nothing"
grep -q 'GET /zip/version/remote/version.wvf' "$requests" || fail "the second run checks the version"

kill "$servers" && servers=
start "$work/offline" --no-servers
host --apk "$apk" --data "$work/offline-data" --frames 150 --input "$here/skip_film.txt" ||
    fail "a run without servers ends cleanly"
[ "$(count 'sample Start' "$work/offline-data/client.log")" = 1 ] || fail "without servers the game still starts"
echo passed
