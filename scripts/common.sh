# Shared by the scripts in this folder. Sourcing it moves to the root of the project.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

say() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }

# install_packages LIST...: installs what is missing of packaging/packages-LIST.txt.
install_packages() {
    local list package missing=() sudo=()
    for list in "$@"; do
        for package in $(grep -v '^#' "packaging/packages-$list.txt"); do
            [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] ||
                missing+=("$package")
        done
    done
    ((${#missing[@]} > 0)) || return 0
    ((EUID == 0)) || sudo=(sudo)
    say "Installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# configure PRESET [OPTION...]: shows CMake's output only when it fails.
configure() {
    local output
    output=$(cmake --preset "$@" 2>&1) || { echo "$output" >&2 && return 1; }
}

# configure_programs [OPTION...]: the release build, without the tests unless scripts/test has turned them on.
configure_programs() {
    if [[ -f build/build.ninja ]]; then configure release "$@"; else configure release -DKURALIM_TESTS=OFF "$@"; fi
}
