#!/usr/bin/env bash
# Installs a build of this project to a prefix and uses copylib from there the
# way another project would.
#   install_test.sh install BUILD PREFIX
#       cmake --install BUILD into a fresh PREFIX; checks that the public
#       headers and no test-only part of copylib were installed
#   install_test.sh headers PREFIX
#       copylib.h compiles alone, as C and as C++, from PREFIX/include only
#   install_test.sh cmake PREFIX WORK [CMAKE-OPTION...]
#       builds the consumer through find_package(copylib), runs it; a request
#       for the next major version must be refused
#   install_test.sh pkgconfig PREFIX WORK [COMPILER-OPTION...]
#       builds the consumer through pkg-config, runs it
# Environment: CC (default cc) and CXX (default c++) compile; RUNNER, when
# set, is a command that runs the consumer (e.g. Wine for a Windows build).
set -euo pipefail

consumer=$(dirname "$(realpath "$0")")/consumer
read -r -a runner <<<"${RUNNER:-}"
fail() { echo "FAIL: $*" >&2; exit 1; }

run_consumer() {
    local program=$1 output
    [[ -f $program.exe ]] && program+=.exe
    output=$("${runner[@]}" "$program") || fail "the consumer failed: $output"
    echo "$output"
    grep -q "^copies: exact" <<<"$output" || fail "the consumer did not check its copies"
    grep -q "^moves and fills: exact" <<<"$output" || fail "the consumer did not check its moves and fills"
    grep -q "^compares: right" <<<"$output" || fail "the consumer did not check its compares"
}

installed() {
    local build=$1 prefix=$2
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    local headers
    headers=$(cd "$prefix/include/copylib" && ls | tr '\n' ' ')
    [[ $headers == "compare_function.h copy_function.h copylib.h copylib_export.h set_function.h " ]] ||
        fail "installed headers are not the public ones: $headers"
    local leaked
    leaked=$(find "$prefix" -name '*testing*')
    [[ -z $leaked ]] || fail "a test-only part was installed: $leaked"
    local symbols
    for file in "$prefix"/lib/libcopylib.*; do
        [[ -L $file ]] && continue
        symbols=$(nm "$file" 2>/dev/null) || fail "nm cannot read $file"
        ! grep -q reset_copylib_state <<<"$symbols" || fail "$file holds the test seams"
    done
}

headers_alone() {
    local prefix=$1
    local work
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    echo '#include <copylib/copylib.h>' >"$work/alone.c"
    cp "$work/alone.c" "$work/alone.cpp"
    "${CC:-cc}" -std=c11 -pedantic -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" "$work/alone.c" ||
        fail "copylib.h does not compile alone as C"
    "${CXX:-c++}" -std=c++11 -pedantic -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include" "$work/alone.cpp" ||
        fail "copylib.h does not compile alone as C++"
}

through_cmake() {
    local prefix=$1 work=$2
    shift 2
    rm -rf "$work"
    cmake -S "$consumer" -B "$work" -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" "$@" >/dev/null
    cmake --build "$work" >/dev/null
    run_consumer "$work/consumer"
    ! cmake -S "$consumer" -B "$work-next-major" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCOPYLIB_REQUESTED_VERSION=2.0 "$@" >/dev/null 2>&1 || fail "find_package accepted copylib 2.0"
    rm -rf "$work-next-major"
}

through_pkgconfig() {
    local prefix=$1 work=$2
    shift 2
    rm -rf "$work"
    mkdir -p "$work"
    local flags
    flags=$(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" pkg-config --cflags --libs copylib) ||
        fail "pkg-config does not find copylib"
    [[ $(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" pkg-config --modversion copylib) == "$COPYLIB_VERSION" ]] ||
        fail "copylib.pc does not give version $COPYLIB_VERSION"
    # shellcheck disable=SC2086 # pkg-config's output is a list of options
    "${CC:-cc}" -std=c11 -Wall -Wextra -Werror -O2 "$consumer/consumer.c" -o "$work/consumer" $flags "$@"
    run_consumer "$work/consumer"
}

case ${1:-} in
install) installed "$2" "$3" ;;
headers) headers_alone "$2" ;;
cmake) through_cmake "${@:2}" ;;
pkgconfig) through_pkgconfig "${@:2}" ;;
*) echo "usage: install_test.sh install|headers|cmake|pkgconfig ..." >&2; exit 2 ;;
esac
