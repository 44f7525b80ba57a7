#!/usr/bin/env bash
# The sample's first start and patch, cut short: killed with SIGKILL at random moments, with its writes failing past
# a file size (as on a full disk), and facing servers that drop or stall in mid-file; each time started again. Every round has to end
# with the same files as a first start that nothing disturbed, and with the game started.
# usage: sudden_death.sh JAR LIBRARY_PATH WORK_DIRECTORY SAMPLE_TOOLS
# QUELLIX_SUDDEN_DEATH_ROUNDS sets the rounds of each kind (2), QUELLIX_SUDDEN_DEATH_FAULT_ROUNDS those with faulty
# servers (1: a stall takes the client half a minute), QUELLIX_SUDDEN_DEATH_SEED the random moments.
set -uo pipefail
jar=$1 libraries=$2 work=$3 tools=$4
rounds=${QUELLIX_SUDDEN_DEATH_ROUNDS:-2}
RANDOM=${QUELLIX_SUDDEN_DEATH_SEED:-16}
rm -rf "$work" && mkdir -p "$work"
servers=
trap '[ -n "$servers" ] && kill "$servers" 2>/dev/null' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# Each start taps once, early, to skip the intro film.
printf '5 down 0 480 320\n6 up 0 480 320\n' >"$work/skip_film.txt"
# The client becomes the process that runs this, so that `client ... &` leaves the Java VM's own id in $! and a kill
# reaches the client itself, not a shell that would leave it running on.
client() {
    exec java -Djava.awt.headless=true -Djava.library.path="$libraries" -cp "$jar" \
        org.quellix.launcher.Launcher --headless --apk "$apk" --input "$work/skip_film.txt" "$@" \
        >>"$work/host.out" 2>&1
}
host() { (client "$@"); }

# What a first start leaves that the servers decide: the files, and every row of every pack database. The log, the
# cookies (they hold the ticket's time) and the SQLite files' own bytes (their pages) are no part of it.
state() {
    /usr/bin/python3 - "$1" <<'STATE'
import hashlib, os, sqlite3, sys
root = sys.argv[1]
for directory, _, names in sorted(os.walk(root)):
    for name in sorted(names):
        path = os.path.join(directory, name)
        relative = os.path.relpath(path, root)
        if relative == "client.log" or relative.startswith("cookies/"):
            continue
        if name.endswith(".data"):
            database = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
            tables = [row[0] for row in database.execute("select name from sqlite_master where type = 'table'")]
            for table in sorted(tables):
                for row in sorted(database.execute("select * from %s" % table), key=repr):
                    print(relative, table, repr(row))
            database.close()
        else:
            with open(path, "rb") as file:
                print(relative, hashlib.sha1(file.read()).hexdigest())
STATE
}

# serve OUT [OPTION...]: starts the servers, stopping those before, and sets $apk once their package is ready.
serve() {
    local out=$1
    shift
    [ -n "$servers" ] && kill "$servers" 2>/dev/null && wait "$servers" 2>/dev/null
    /usr/bin/python3 "$tools/sample_servers.py" --out "$out" "$@" >"$out.ready" 2>"$out.err" </dev/null &
    servers=$!
    for _ in $(seq 300); do
        grep -q '^ready ' "$out.ready" 2>/dev/null && break
        sleep 0.1
    done
    apk=$(sed -n 's/^ready //p' "$out.ready")
    [ -f "$apk" ] || fail "the sample's servers start and build the package"
}

serve "$work/sample"

started=$(date +%s%N)
host --data "$work/reference" --frames 120 || fail "an undisturbed first start ends cleanly"
reference_ms=$((($(date +%s%N) - started) / 1000000))
grep -q 'sample Start' "$work/reference/client.log" || fail "an undisturbed first start starts the game"
state "$work/reference" >"$work/reference.state"
grep -q 'ui.data file_source.*patched by its first run' "$work/reference.state" || fail "the first start patches"
grep -q 'sample Start, scripts patched by the first run' "$work/reference/client.log" ||
    fail "the first start plays the patched scripts"

# finish DATA WHAT [REFERENCE]: starts the client on DATA once more, undisturbed, and compares what it leaves.
finish() {
    local data=$1 what=$2 reference=${3:-$work/reference.state}
    rm -f "$data/client.log"
    host --data "$data" --frames 120 || fail "$what: the start after it ends cleanly"
    grep -q 'sample Start' "$data/client.log" || fail "$what: the game starts after it"
    state "$data" >"$data.state"
    diff -u "$reference" "$data.state" >&2 || fail "$what: it ends with the server's files"
}

kills=0
for round in $(seq "$rounds"); do
    data=$work/killed-$round
    # One to three deaths, each at a moment within an undisturbed start's time.
    for _ in $(seq $((1 + RANDOM % 3))); do
        delay_ms=$((RANDOM * 32768 + RANDOM))
        delay_ms=$((delay_ms % reference_ms))
        client --data "$data" --frames 120 &
        pid=$!
        sleep "$((delay_ms / 1000)).$(printf %03d $((delay_ms % 1000)))"
        kill -KILL "$pid" 2>/dev/null && kills=$((kills + 1))
        wait "$pid" 2>/dev/null
    done
    finish "$data" "killed in round $round"
done

# A file that grows past the limit fails to grow with EFBIG, the signal being ignored as the host inherits it.
for round in $(seq "$rounds"); do
    data=$work/full-$round
    # From a few blocks to the size of the largest file, round and round.
    limit_kb=$((4 * (1 + (round - 1) % 12)))
    (
        trap '' XFSZ
        ulimit -f "$limit_kb"
        host --data "$data" --frames 120
    )
    finish "$data" "writes failing past $limit_kb KB"
done
# A package without its loading music, an optional file: the first start patches, and the starts after it neither copy
# the package out again nor warn of a full disk; they play the patched scripts and ask for the version list only.
lacking=$work/lacking.apk
/usr/bin/python3 - "$apk" "$lacking" <<'LACKING'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as package, zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as out:
    for entry in package.infolist():
        if entry.filename != "assets/res/loading_music.xx":
            out.writestr(entry, package.read(entry))
LACKING
data=$work/lacking
for start in 1 2 3; do
    rm -f "$data/client.log"
    : >"$work/sample/requests.log"
    : >"$work/host.out"
    apk=$lacking host --data "$data" --frames 120 || fail "a package without its music: start $start ends cleanly"
    grep -q 'sample Start, scripts patched by the first run' "$data/client.log" ||
        fail "a package without its music: start $start plays the patched scripts"
    grep -q '磁盘' "$work/host.out" && fail "a package without its music: start $start warns of a full disk"
    state "$data" >"$data-$start.state"
    if [ "$start" = 1 ]; then
        grep -q 'GET /cdn/scriptspak/game.ulua' "$work/sample/requests.log" || fail "that first start patches"
    else
        asked=$(grep -v -e '^GET /cgi/mobile_config.php' -e '^GET /stat/' -e '^GET /zip/version/remote/version.wvf' \
            "$work/sample/requests.log")
        [ -z "$asked" ] || fail "a package without its music: start $start asks for more than the version list: $asked"
        diff -u "$data-1.state" "$data-$start.state" >&2 || fail "a package without its music: start $start copies"
    fi
done

# A folder that an earlier build patched, as a new build finds it: its first start copies the package out over the
# patches, and the versions of what it copied are the package's, so that the update fetches the patches again.
data=$work/earlier-build
cp -a "$work/reference" "$data"
rm "$data/version/84268"
finish "$data" "a folder patched by an earlier build"
grep -q 'sample Start, scripts patched by the first run' "$data/client.log" ||
    fail "a folder patched by an earlier build: the new build plays the patched scripts"

# A copy that cannot be written, the start-up's own (the music) or the update's (a pack): the box warns of a full disk
# where the start-up's failed, and nothing is patched over the incomplete copy, which the next start makes again.
for blocked in res/loading_music.xx pack/datadetail/ui.data; do
    data=$work/blocked-${blocked//\//-}
    mkdir -p "$data/$blocked" && touch "$data/$blocked/in-the-way"
    : >"$work/sample/requests.log"
    : >"$work/host.out"
    host --data "$data" --frames 120 || fail "$blocked cannot be copied: the start ends cleanly"
    grep -q "cannot copy $blocked" "$data/client.log" || fail "$blocked cannot be copied: the log says so"
    if [ "$blocked" = res/loading_music.xx ]; then
        grep -q '磁盘' "$work/host.out" || fail "$blocked cannot be copied: the box warns of a full disk"
    fi
    grep -q 'GET /cdn/' "$work/sample/requests.log" && fail "$blocked cannot be copied: the start patches over it"
    # A pack moves aside a database that it cannot open; the obstacle goes with it.
    rm -rf "${data:?}/$blocked" "${data:?}/$blocked.old"
    finish "$data" "$blocked cannot be copied"
done

# Servers that cut the first answer for each file of the update. Their package names their own address, so their
# files are those of an undisturbed start once the faults are spent.
# A stalled answer ends in the client's own time limit, 30 seconds, so that start is given frames enough to wait.
for round in $(seq "${QUELLIX_SUDDEN_DEATH_FAULT_ROUNDS:-1}"); do
    for fault in drop stall; do
        serve "$work/$fault-$round" --faults "$fault"
        data=$work/$fault-$round-client
        frames=120
        [ "$fault" = stall ] && frames=3000
        host --data "$data" --frames "$frames" || fail "a server that faults with $fault: the first start ends cleanly"
        host --data "$data-reference" --frames 120 || fail "$fault: an undisturbed start ends cleanly"
        state "$data-reference" >"$data-reference.state"
        finish "$data" "a server that faults with $fault" "$data-reference.state"
    done
done
echo "passed: $rounds rounds of each kind, $kills kills"
