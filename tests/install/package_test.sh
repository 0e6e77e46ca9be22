#!/usr/bin/env bash
# Builds the Debian packages from the build folder and checks what each holds,
# what it depends on, and (when lintian is installed) that lintian finds nothing.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Twice, under a strict and the usual umask: the packages are the same bytes.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1767225600}
(cd "$build" && umask 022 && cpack -G DEB -B "$work" >/dev/null 2>&1) || fail "cpack failed"
mkdir "$work/strict"
(cd "$build" && umask 077 && cpack -G DEB -B "$work/strict" >/dev/null 2>&1) || fail "cpack under umask 077 failed"
for deb in "$work"/*.deb; do
  cmp -s "$deb" "$work/strict/$(basename "$deb")" || fail "$(basename "$deb") depends on the umask"
done
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
lib=/usr/lib/$multiarch

# package | architecture | files it must hold (none of another package's)
check() {
  local name=$1 pkgarch=$2; shift 2
  local deb=$work/${name}_${version}_${pkgarch}.deb
  [ -f "$deb" ] || fail "no $(basename "$deb") ($(ls "$work"))"
  dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's#^\./#/#' | grep -v '/$' > "$work/$name.files"
  for f in "$@" "/usr/share/doc/$name/copyright" "/usr/share/doc/$name/changelog.gz"; do
    grep -qx "$f" "$work/$name.files" || fail "$f missing from $name"
  done
}
check vokemu "$arch" /usr/bin/vokemu /usr/bin/tapedasm /usr/bin/tapedasm0 /usr/bin/KLEMB /usr/bin/lvtwav \
  /usr/share/applications/vokemu.desktop /usr/share/mime/packages/vokemu.xml \
  /usr/share/metainfo/io.github.vokemu.metainfo.xml /usr/share/icons/hicolor/scalable/apps/vokemu.svg \
  /usr/share/man/man1/vokemu.1.gz /usr/share/man/man1/tapedasm.1.gz /usr/share/man/man1/lvtwav.1.gz \
  /usr/bin/lvasm /usr/share/man/man1/lvasm.1.gz \
  /usr/share/vokemu/vokemu-installed
check libvokemu1 "$arch" "$lib/libvokemu.so.1"
check libvokemu-dev "$arch" /usr/include/vokemu.h "$lib/libvokemu.so" "$lib/pkgconfig/vokemu.pc" \
  "$lib/cmake/vokemu/vokemuConfig.cmake"
check python3-vokemu all
if [ -f "$build/bin/vokemu_libretro.so" ]; then
  check libretro-vokemu "$arch" "$lib/libretro/vokemu_libretro.so" /usr/share/libretro/info/vokemu_libretro.info
fi
grep -qx /usr/lib/python3/dist-packages/vokemu/__init__.py "$work/python3-vokemu.files" || fail "no Python package"
# Each file is in one package only; the library's files only in its own.
dupes=$(cat "$work"/*.files | grep -v '^/usr/share/doc/' | sort | uniq -d)
[ -z "$dupes" ] || fail "in two packages: $dupes"
grep -q 'libvokemu\.so' "$work/vokemu.files" && fail "the library is in the package vokemu"
grep -q '\.so\.1' "$work/libvokemu-dev.files" && fail "the versioned library is in libvokemu-dev"

field() { dpkg-deb -f "$work/$1_${version}_$2.deb" "$3"; }
[[ $(field vokemu "$arch" Depends) == *"libvokemu1 (= $version)"* ]] || fail "vokemu Depends: $(field vokemu "$arch" Depends)"
[[ $(field libvokemu1 "$arch" Depends) == *libqt6widgets6* ]] || fail "libvokemu1 Depends: $(field libvokemu1 "$arch" Depends)"
[[ $(field libvokemu-dev "$arch" Depends) == "libvokemu1 (= $version)" ]] || fail "libvokemu-dev Depends"
[[ $(field python3-vokemu all Depends) == python3,* ]] || fail "python3-vokemu Depends: $(field python3-vokemu all Depends)"
[ "$(field python3-vokemu all Recommends)" = python3-numpy ] || fail "python3-vokemu Recommends"
[ -n "$(field vokemu "$arch" Homepage)" ] || fail "vokemu has no Homepage"
grep -q "^/usr/lib/python3/dist-packages/vokemu-$version.dist-info/METADATA$" "$work/python3-vokemu.files" \
  || fail "no Python metadata"
[ "$(field vokemu "$arch" Section)" = otherosfs ] || fail "vokemu's section"
[[ $(field vokemu "$arch" Maintainer) != *localhost* ]] || fail "maintainer address"
dpkg-deb --ctrl-tarfile "$work/libvokemu1_${version}_$arch.deb" | tar -xO ./shlibs | grep -q "^libvokemu 1 libvokemu1 " \
  || fail "libvokemu1 has no shlibs"
dpkg-deb --ctrl-tarfile "$work/libvokemu1_${version}_$arch.deb" | tar -xO ./triggers | grep -qx "activate-noawait ldconfig" \
  || fail "libvokemu1 has no ldconfig trigger"
# Every description line is short, and none comes from a joined CMake list.
for deb in "$work"/*.deb; do
  dpkg-deb -f "$deb" Description | awk -v d="$(basename "$deb")" \
    'length > 80 || /^ ?;/ { print "FAIL: " d ": " $0; bad = 1 } END { exit bad }' >&2 || exit 1
done

if command -v lintian >/dev/null; then
  findings=$(lintian --pedantic --suppress-tags-from-file /dev/null "$work"/*.deb 2>&1 | grep -v 'running with root privileges' || true)
  [ -z "$findings" ] || fail "lintian: $findings"
fi
echo "packages ok: $(cd "$work" && ls ./*.deb | tr '\n' ' ')"
