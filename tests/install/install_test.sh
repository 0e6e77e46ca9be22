#!/usr/bin/env bash
# Installs the build into a temporary root, checks the installed tree and runs
# the installed emulator as a user would: its files must go to the user's data
# folder, never under the prefix.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
prefix=$root/usr
libdir=
for d in "$prefix"/lib "$prefix"/lib/*-linux-gnu "$prefix"/lib64; do
  if [ -e "$d/libvokemu.so" ]; then libdir=${d#"$prefix"/}; break; fi
done
[ -n "$libdir" ] || fail "libvokemu.so not installed"

for f in bin/vokemu bin/tapedasm bin/tapedasm0 bin/KLEMB bin/lvtwav bin/lvasm \
    "$libdir/libvokemu.so" "$libdir/libvokemu.so.1" \
    share/applications/vokemu.desktop share/mime/packages/vokemu.xml \
    share/metainfo/io.github.vokemu.metainfo.xml \
    share/icons/hicolor/scalable/apps/vokemu.svg \
    share/icons/hicolor/48x48/apps/vokemu.png share/icons/hicolor/256x256/apps/vokemu.png \
    share/man/man6/vokemu.6 share/man/man1/tapedasm.1 share/man/man1/tapedasm0.1 \
    share/man/man1/KLEMB.1 share/man/man1/lvtwav.1 share/man/man1/lvasm.1 share/vokemu/vokemu-installed share/vokemu/GAMES/index.ini; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done
if [ -f "$source/include/vokemu.h" ]; then
  [ -f "$prefix/include/vokemu.h" ] || fail "include/vokemu.h not installed"
fi
if [ -f "$source/python/vokemu.py" ]; then
  [ -f "$prefix/lib/python3/dist-packages/vokemu.py" ] || fail "the Python binding is not installed"
fi
soname=$(readelf -d "$prefix/$libdir/libvokemu.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
[ "$soname" = libvokemu.so.1 ] || fail "SONAME is '$soname'"

desktop-file-validate "$prefix/share/applications/vokemu.desktop"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/io.github.vokemu.metainfo.xml" >/dev/null
fi
python3 - "$prefix/share/mime/packages/vokemu.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
root = ET.parse(sys.argv[1]).getroot()
magics = sorted(m.get("value") for m in root.iterfind(".//m:match", ns))
assert magics == ["LVOV/2.0/", "LVOV/DUMP", "VokLVEmu"], magics
PY
python3 - "$prefix/share/icons/hicolor/256x256/apps/vokemu.png" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
assert struct.unpack(">II", data[16:24]) == (256, 256)
PY

for p in vokemu tapedasm tapedasm0 KLEMB lvtwav lvasm; do
  out=$("$prefix/bin/$p" --version)
  [[ $out == "$p "[0-9]* ]] || fail "$p --version printed '$out'"
  "$prefix/bin/$p" --help | grep -q "Usage: $p" || fail "$p --help"
done
expected_version=$(sed -n 's/^project(vokemu VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$("$prefix/bin/vokemu" --version)" = "vokemu $expected_version" ] || fail "version differs from the project's"

# The installed emulator, started by a user with their own data folder.
(cd "$root" && find . | sort) > "$work/before"
game=$prefix/share/vokemu/GAMES/$(sed -n 's/^[^=]*=\(.*\.lvt\)\r\?$/\1/p' \
  "$prefix/share/vokemu/GAMES/index.ini" | head -1)
[ -f "$game" ] || fail "no installed sample program"
mkdir -p "$work/home" "$work/xdg"
env -u VOKEMU_HOME HOME="$work/home" XDG_DATA_HOME="$work/xdg" QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/vokemu" --headless --frames 20 --screenshot "$work/shot.png" "$game"
[ -s "$work/shot.png" ] || fail "no screenshot"
[ -d "$work/xdg/vokemu" ] || fail "the data folder was not created under XDG_DATA_HOME"
[ -z "$(ls -A "$work/home")" ] || fail "files written in HOME although XDG_DATA_HOME is set"
env -u VOKEMU_HOME -u XDG_DATA_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/vokemu" --headless --frames 1 >/dev/null
[ -d "$work/home/.local/share/vokemu" ] || fail "no ~/.local/share/vokemu without XDG_DATA_HOME"
# The installed binding drives the installed library.
if [ -f "$prefix/lib/python3/dist-packages/vokemu.py" ]; then
  env -u VOKEMU_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen \
    PYTHONPATH="$prefix/lib/python3/dist-packages" VOKEMU_LIBRARY="$prefix/$libdir/libvokemu.so" \
    python3 -c 'import vokemu
with vokemu.Emulator() as emu:
    emu.log_output()
    emu.printed()
    emu.type_text("PRINT 6*7\r")
    assert "42" in emu.printed(), "the hosted BASIC did not answer"' \
    || fail "the installed Python binding"
fi
(cd "$root" && find . | sort) > "$work/after"
diff -u "$work/before" "$work/after" || fail "the run wrote under the prefix"
echo "install tree ok"
