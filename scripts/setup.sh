# What ./run, ./test and scripts/format share. Source it; it sets $root.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# install_packages [LIST]: installs those of scripts/packages.txt, or of the list given, that are missing.
install_packages() {
    local wanted installed missing sudo=
    wanted=$(grep -Ev '^(#|$)' "${1:-$root/scripts/packages.txt}" | sort)
    installed=$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' $wanted 2>/dev/null |
        sed -n 's/^installed //p' | sort -u) || true
    missing=$(comm -23 <(echo "$wanted") <(echo "$installed"))
    [ -n "$missing" ] || return 0

    echo "Installing" $missing >&2
    [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get update -qq >&2
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >&2
}

# build PRESET [TARGET...]: configures the preset on first use, then builds it.
build() {
    local preset=$1
    shift
    [ -f "$root/build/$preset/build.ninja" ] || cmake -S "$root" --preset "$preset" --log-level=WARNING
    ln -sfn build/default/compile_commands.json "$root/compile_commands.json"
    (cd "$root" && cmake --build --preset "$preset" ${1:+--target "$@"})
}
