#!/usr/bin/env bash
# Installs the build into a temporary root and builds a small host against it
# twice, as the library's users do: by CMake's find_package and by a Makefile
# with pkg-config. Both hosts must run with the installed library.
#   consumer_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
libdir=$(dirname "$(find "$root/usr" -name libvokemu.so.1 | head -1)")
[ -n "$libdir" ] || fail "libvokemu.so.1 not installed"
version=$(sed -n 's/^#define VOKEMU_VERSION "\(.*\)"/\1/p' "$source/include/vokemu.h")

cp -r "$source/tests/api/consumer" "$work/src"
cmake -S "$work/src" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$root/usr" >/dev/null \
  || fail "find_package(vokemu CONFIG) failed"
cmake --build "$work/cmake-build" >/dev/null || fail "the CMake host did not build"
out=$(LD_LIBRARY_PATH=$libdir "$work/cmake-build/consumer") || fail "the CMake host failed: $out"
[ "$out" = "vokemu $version ${version%%.*}.${version#*.} LVOV" ] || fail "the CMake host printed '$out'"

pcdir=$(dirname "$(find "$root/usr" -name vokemu.pc | head -1)")
grep -q "^Version: $version\$" "$pcdir/vokemu.pc" || fail "vokemu.pc has another version"
(cd "$work/src" && PKG_CONFIG_SYSROOT_DIR=$root PKG_CONFIG_LIBDIR=$pcdir make -s consumer) \
  || fail "the pkg-config host did not build"
out=$(LD_LIBRARY_PATH=$libdir "$work/src/consumer") || fail "the pkg-config host failed: $out"
[ "$out" = "vokemu $version ${version%%.*}.${version#*.} LVOV" ] || fail "the pkg-config host printed '$out'"
echo "both hosts built and ran against the installed library $version"
