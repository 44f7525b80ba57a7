#!/usr/bin/env bash
# How long the sample takes from starting the Java host to its scripts' start, and the most memory the process held,
# on a run that has patched before and downloads nothing. Builds what is missing first.
# usage: bench/sample_start.sh
set -euo pipefail
source "$(dirname "$0")/../scripts/setup.sh"

install_packages
build default quellix quellix_host quellix_host_java
work=$(mktemp -d)
servers=
trap '[ -n "$servers" ] && kill "$servers" 2>/dev/null; rm -rf "$work"' EXIT
/usr/bin/python3 "$root/sample/tools/sample_servers.py" --out "$work/sample" >"$work/ready" 2>"$work/servers.err" </dev/null &
servers=$!
for _ in $(seq 300); do
    grep -q '^ready ' "$work/ready" 2>/dev/null && break
    sleep 0.1
done
apk=$(sed -n 's/^ready //p' "$work/ready")
# Each start taps once, early, to skip the intro film.
printf '5 down 0 480 320\n6 up 0 480 320\n' >"$work/skip_film.txt"
host() {
    java -Djava.awt.headless=true -Djava.library.path="$root/build/default/src:$root/build/default/host/native" \
        -cp "$root/build/default/host/quellix_host.jar" com.vornix.talvera.kemlo.TalveraMainActivity --headless \
        --apk "$apk" --data "$work/data" --input "$work/skip_film.txt" "$@" >>"$work/host.out" 2>&1
}
host --frames 150  # the first run patches
log=$work/data/client.log
: >"$log"
start=$(date +%s%N)
/usr/bin/time -f '%M' -o "$work/peak" bash -c "$(declare -f host); apk='$apk' work='$work' root='$root'; host --frames 300" &
timed=$!
until grep -q 'sample Start' "$log" 2>/dev/null; do
    kill -0 "$timed" 2>/dev/null || break
    sleep 0.005
done
started=$(date +%s%N)
wait "$timed"
grep -q 'sample Start' "$log" || { echo "the scripts did not start" >&2; exit 1; }
echo "| the sample's time to its scripts' start | $(((started - start) / 1000000)) ms |"
echo "| its peak memory, the Java VM included | $(($(cat "$work/peak") / 1024)) MiB |"
