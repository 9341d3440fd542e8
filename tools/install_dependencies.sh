#!/usr/bin/env bash
# Installs the Debian packages this project needs that the machine lacks.
# Usage: tools/install_dependencies.sh [--help | package-group...]
#   build    compiler, CMake, GoogleTest, Google Benchmark (always included)
#   emulated qemu-user, to run the programs on other processor models
#   windows  the MinGW-w64 cross-compiler and Wine
#   plot     gnuplot, for the sweep chart
#   packaging pkg-config and dpkg-dev, for the install and Debian package tests
#   timing   hyperfine, for timing whole programs with and without the preload library
#   fuzz     clang and its runtime libraries (libFuzzer, the sanitizers), for tools/fuzz.sh
set -euo pipefail
# --help: the comment above, and nothing done.
[[ ${1-} != --help ]] || { awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0; }

declare -A groups=(
    [build]="g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev binutils python3"
    [emulated]="qemu-user"
    [windows]="g++-mingw-w64-x86-64 wine64"
    [plot]="gnuplot-nox"
    [packaging]="pkg-config dpkg-dev"
    [timing]="hyperfine"
    [fuzz]="clang libclang-rt-dev"
)

wanted=${groups[build]}
for group in "$@"; do
    [[ -n ${groups[$group]+set} ]] || { echo "unknown package group: $group" >&2; exit 2; }
    wanted+=" ${groups[$group]}"
done

missing=()
for package in $wanted; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    apt_get=(apt-get)
elif command -v sudo >/dev/null; then
    apt_get=(sudo apt-get)
else
    echo "missing packages and no root rights: ${missing[*]}" >&2
    exit 1
fi
# A freshly booted machine may be running its automatic upgrades: wait for
# the package manager's lock (up to ten minutes) instead of failing at once.
apt_get+=(-o DPkg::Lock::Timeout=600)
export DEBIAN_FRONTEND=noninteractive
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
