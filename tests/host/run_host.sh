#!/usr/bin/env bash
# The desktop host as ./run starts it: its options, a replayed game and its files.
# usage: run_host.sh JAR LIBRARY_PATH WORK_DIRECTORY SAMPLE_TOOLS
set -uo pipefail
jar=$1 libraries=$2 work=$3 tools=$4
rm -rf "$work" && mkdir -p "$work"
host() {
    java -Djava.awt.headless=true -Djava.library.path="$libraries" -cp "$jar" \
        org.quellix.launcher.Launcher "$@"
}
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

host --help | grep -q -- '--screenshot FILE' || fail "--help explains the options"
for bad in "--size 12" "--frames 0" "--apk $work/none.zip" "--input $work/none.txt" "--screenshot a.jpg" \
    "--screenshot $work/alone.png" "--what"; do
    # shellcheck disable=SC2086
    out=$(host $bad 2>&1) && fail "$bad is refused"
    [ "$(echo "$out" | wc -l)" = 1 ] || fail "$bad gets one line, not: $out"
done

cat >"$work/input.txt" <<'INPUT'
# a finger, the menu key, a pause and typed text
1 down 0 480 320
2 move 0 500 300
3 up 0 500 300
4 key 82
5 pause
6 resume
7 text hello
INPUT
host --headless --frames 12 --size 320x200 --data "$work/data" --input "$work/input.txt" \
    --screenshot "$work/shot.png" || fail "a replayed game ends cleanly"
[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the screenshot is a PNG"
grep -q 'startAnimation' "$work/data/client.log" || fail "client.log lies in the data directory"
[ -d "$work/data/cache" ] || fail "the cache lies in the data directory"

echo "3 key 4" >"$work/back.txt"
host --headless --frames 100000 --data "$work/data" --input "$work/back.txt" || fail "the back key ends cleanly"
out=$(host --headless --frames 100 --data "$work/data" --input "$work/back.txt" --screenshot "$work/early.png" 2>&1) &&
    fail "a game that ends before the screenshot's frame fails"
echo "$out" | grep -q "ended before frame 100" || fail "the early end is reported: $out"
[ ! -e "$work/early.png" ] || fail "no screenshot is left of an early end"
# A package that lacks the files the first run copies out names each of them in the log, and warns of no full disk.
/usr/bin/python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").writestr("assets/scriptspak/cn.lua", "")' \
    "$work/bare.apk"
out=$(host --headless --frames 3 --apk "$work/bare.apk" --data "$work/bare" 2>&1) || fail "a bare package ends cleanly"
for missing in platform/ scriptspak/device.lua pack/datadetail/res.data res/loading_music.xx; do
    grep -q "the package has no $missing" "$work/bare/client.log" || fail "the log names $missing"
done
grep -q "the package has no scriptspak/cn.lua" "$work/bare/client.log" && fail "the log names only what is missing"
grep -q "cannot copy" "$work/bare/client.log" && fail "a file the package lacks is no failed copy"
echo "$out" | grep -q '磁盘' && fail "a file the package lacks is no full disk"

# A script pack without main: --log shows the scripts' lines alone, or the errors, among them the one that says
# where main was looked for, once, before the entry points are missed.
/usr/bin/python3 - "$tools" "$work/nomain.apk" <<'PACKAGE'
import sys, zipfile
sys.path.insert(0, sys.argv[1])
from quellix_formats.script_pack import encode_script_pack
scripts = [{"path": "scripts/systool/systool.lua", "content": "loginfo('systool here')\nsystool = {}\nreturn systool\n"}]
with zipfile.ZipFile(sys.argv[2], "w") as package:
    package.writestr("assets/scriptspak/game.ulua", encode_script_pack(scripts))
    for name in ("engineconfig.lua", "device.lua", "cn.lua"):
        package.writestr("assets/scriptspak/" + name, "")
    package.writestr("assets/platform/platform.lua", "PlatformTable = {common = {no_film = 1}}")
    package.writestr("assets/platform/mobile_config.lua", "MobileTable = {}")
PACKAGE
scripts=$(host --headless --frames 150 --apk "$work/nomain.apk" --data "$work/nomain" --log lua 2>/dev/null) ||
    fail "a game without main ends cleanly"
[ "$(echo "$scripts" | sed 's/^\[[^]]*\] //')" = "lua (Info): systool here" ] || fail "--log lua shows: $scripts"
errors=$(host --headless --frames 150 --apk "$work/nomain.apk" --data "$work/nomain" --log error 2>/dev/null)
echo "$errors" | grep -q "(Error): The scripts cannot start: require(\"main\") failed.*scripts/main.lua in the script packs of" ||
    fail "the missing main is explained: $errors"
[ "$(echo "$errors" | grep -n 'The scripts cannot start' | cut -d: -f1)" -lt \
    "$(echo "$errors" | grep -n 'FuncName:Update is not exist' | head -n 1 | cut -d: -f1)" ] ||
    fail "the explanation comes before the missed entry points"
out=$(host --log what 2>&1) && fail "--log refuses other filters"
echo "$out" | grep -q -- "--log wants lua, error or all" || fail "--log says which filters it takes: $out"
echo passed
