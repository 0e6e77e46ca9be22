#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks what it holds.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >/dev/null) || fail "cpack failed"
deb=$(ls "$work"/vokemu_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no vokemu_<version>_<arch>.deb"
[[ $(basename "$deb") =~ ^vokemu_[0-9.]+_(amd64|arm64|i386|[a-z0-9]+)\.deb$ ]] || fail "name $(basename "$deb")"
dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's#^\./#/#' > "$work/contents"
for f in /usr/bin/vokemu /usr/bin/tapedasm /usr/bin/tapedasm0 /usr/bin/KLEMB \
    /usr/share/applications/vokemu.desktop /usr/share/mime/packages/vokemu.xml \
    /usr/share/metainfo/io.github.vokemu.metainfo.xml /usr/share/icons/hicolor/scalable/apps/vokemu.svg \
    /usr/share/man/man6/vokemu.6 /usr/share/vokemu/GAMES/index.ini; do
  grep -qx "$f" "$work/contents" || fail "$f missing from the package"
done
grep -q '/libvokemu.so.1' "$work/contents" || fail "libvokemu missing from the package"
grep -qx /usr/include/vokemu.h "$work/contents" || fail "vokemu.h missing from the package"
grep -qx /usr/lib/python3/dist-packages/vokemu/__init__.py "$work/contents" || fail "the Python package missing from the package"
grep -q "/pkgconfig/vokemu.pc$" "$work/contents" || fail "vokemu.pc missing from the package"
grep -q "/cmake/vokemu/vokemuConfig.cmake$" "$work/contents" || fail "the CMake package missing from the package"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6widgets6* && $depends == *libc6* ]] || fail "dependencies: '$depends'"
echo "package ok: $(basename "$deb"), Depends: $depends"
