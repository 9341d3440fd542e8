#!/usr/bin/env bash
# Builds the Debian package of a build folder with cpack, lists its contents,
# reads its control fields and runs copylib_info from an unpacked copy. The
# package is never installed on this machine.
# Usage: debian_package_test.sh BUILD WORK VERSION
set -euo pipefail
build=$1 work=$2 version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
packages=("$work"/*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || fail "cpack made no single package: ${packages[*]}"
package=${packages[0]}

contents=$(dpkg-deb -c "$package" | awk '{print $NF}' | sed 's|^\./|/|')
echo "$contents"
for path in /usr/bin/copy_bench_dispatch /usr/bin/copy_bench_movsb /usr/bin/copy_bench_stream /usr/bin/copylib_info \
    /usr/bin/copylib_tune /usr/bin/copylib_libc_probe /usr/bin/copylib_paired_run /usr/lib/libcopylib_preload.so \
    /usr/include/copylib/copylib.h /usr/include/copylib/copy_function.h /usr/include/copylib/copylib_export.h \
    /usr/include/copylib/set_function.h /usr/include/copylib/compare_function.h \
    /usr/lib/libcopylib.a /usr/lib/cmake/copylib/copylibConfig.cmake /usr/lib/cmake/copylib/copylibConfigVersion.cmake \
    /usr/lib/cmake/copylib/copylibTargets.cmake /usr/lib/pkgconfig/copylib.pc /usr/share/doc/copylib/interface.md; do
    grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
! grep -q testing <<<"$contents" || fail "the package holds a test-only part"

[[ $(dpkg-deb -f "$package" Version) == "$version" ]] || fail "the package's version is not $version"
[[ -n $(dpkg-deb -f "$package" Depends) ]] || fail "the package declares no dependencies"
[[ -n $(dpkg-deb -f "$package" Description) ]] || fail "the package has no description"

dpkg-deb -x "$package" "$work/root"
info=$("$work/root/usr/bin/copylib_info")
echo "$info"
[[ $(head -n 1 <<<"$info") == "version: $version" ]] || fail "the packed copylib_info does not print version $version first"
grep -q '^variant: copy_' <<<"$info" || fail "the packed copylib_info names no variant"
