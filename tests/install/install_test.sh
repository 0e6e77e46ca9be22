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
    share/man/man1/vokemu.1.gz share/man/man1/tapedasm.1.gz share/man/man1/tapedasm0.1.gz \
    share/man/man1/KLEMB.1.gz share/man/man1/lvtwav.1.gz share/man/man1/lvasm.1.gz \
    share/vokemu/vokemu-installed share/doc/vokemu/copyright; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done
if [ -f "$source/include/vokemu.h" ]; then
  [ -f "$prefix/include/vokemu.h" ] || fail "include/vokemu.h not installed"
fi
if [ -f "$source/python/vokemu/__init__.py" ]; then
  for f in __init__.py py.typed; do
    [ -f "$prefix/lib/python3/dist-packages/vokemu/$f" ] || fail "the Python package lacks $f"
  done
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
# "*.sav" stays SPSS's: only a dump spelt ".Sav", or recognised by its content, is ours.
if command -v update-mime-database >/dev/null && command -v xdg-mime >/dev/null; then
  mkdir -p "$work/mime/mime/packages"
  cp "$prefix/share/mime/packages/vokemu.xml" "$work/mime/mime/packages/"
  update-mime-database "$work/mime/mime"
  printf 'LVOV/DUMP/2.0/H+\0' > "$work/mime/game.Sav"
  kind=$(XDG_DATA_HOME="$work/mime" XDG_DATA_DIRS="$work/mime:/usr/share" xdg-mime query filetype "$work/mime/game.Sav")
  [ "$kind" = application/x-lvov-dump ] || fail "game.Sav is '$kind'"
fi
grep -q 'pattern="\*.sav"' "$prefix/share/mime/packages/vokemu.xml" && fail "the mime file claims every *.sav"
python3 - "$prefix/share/icons/hicolor/256x256/apps/vokemu.png" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
assert struct.unpack(">II", data[16:24]) == (256, 256)
PY

for p in vokemu tapedasm tapedasm0 KLEMB lvtwav lvasm; do
  for v in --version -V; do
    out=$("$prefix/bin/$p" $v)
    [[ $out == "$p "[0-9]* ]] || fail "$p $v printed '$out'"
  done
  "$prefix/bin/$p" --help | grep -q "Usage: $p" || fail "$p --help"
  "$prefix/bin/$p" -h | grep -q "Usage: $p" || fail "$p -h"
  status=0
  err=$("$prefix/bin/$p" --bogus 2>&1 >/dev/null) || status=$?
  [ "$status" = 2 ] || fail "$p --bogus exits with $status"
  [ "$err" = "$p: unrecognized option '--bogus'
Try '$p --help' for more information." ] || fail "$p --bogus printed '$err'"
  zcat -f "$prefix/share/man/man"*"/$p."[16]* | grep -q '^\.SH EXIT STATUS' || fail "$p's manual page has no EXIT STATUS"
done
expected_version=$(sed -n 's/^project(vokemu VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$("$prefix/bin/vokemu" --version)" = "vokemu $expected_version" ] || fail "version differs from the project's"

# The installed emulator, started by a user with their own data folder.
(cd "$root" && find . | sort) > "$work/before"
# A program of our own (a jump to itself at 0x8000), the samples being optional.
game=$work/loop.lvt
printf 'LVOV/2.0/\320LOOP  \000\200\002\200\000\200\303\000\200' > "$game"
if [ -f "$prefix/share/vokemu/GAMES/index.ini" ]; then
  sample=$prefix/share/vokemu/GAMES/$(sed -n 's/^[^=]*=\(.*\.lvt\)\r\?$/\1/p' \
    "$prefix/share/vokemu/GAMES/index.ini" | head -1)
  [ -f "$sample" ] || fail "the games list names no installed program"
  game=$sample
fi
mkdir -p "$work/home" "$work/xdg"
env -u VOKEMU_HOME HOME="$work/home" XDG_DATA_HOME="$work/xdg" QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/vokemu" --headless --frames 20 --screenshot "$work/shot.png" "$game"
[ -s "$work/shot.png" ] || fail "no screenshot"
# A headless run writes nothing into the data folder, so it makes none.
[ -z "$(ls -A "$work/xdg")" ] || fail "a headless run made a folder under XDG_DATA_HOME"
[ -z "$(ls -A "$work/home")" ] || fail "files written in HOME although XDG_DATA_HOME is set"
env -u VOKEMU_HOME -u XDG_DATA_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/vokemu" --headless --frames 1 >/dev/null
[ -z "$(ls -A "$work/home")" ] || fail "a headless run made a folder in HOME"
# The window of an installed copy keeps its settings in the XDG config folder;
# settings an earlier version kept with the data move there.
mkdir -p "$work/xdg/vokemu" "$work/cfg"
printf '[Sound]\nEnabled=false\n' > "$work/xdg/vokemu/Settings.ini"
env -u VOKEMU_HOME HOME="$work/home" XDG_DATA_HOME="$work/xdg" XDG_CONFIG_HOME="$work/cfg" \
  QT_QPA_PLATFORM=offscreen "$prefix/bin/vokemu" >/dev/null 2>&1 &
window=$!
for _ in $(seq 100); do [ -e "$work/cfg/vokemu/Settings.ini" ] && break; sleep 0.1; done
kill -TERM "$window"; wait "$window" || true
# (the window adds its own settings at closing; what was there stays)
grep -q '^Enabled=false' "$work/cfg/vokemu/Settings.ini" \
  || fail "the installed window's settings are not in XDG_CONFIG_HOME/vokemu"
# The installed binding drives the installed library.
if [ -f "$prefix/lib/python3/dist-packages/vokemu/__init__.py" ]; then
  env -u VOKEMU_HOME HOME="$work/home" QT_QPA_PLATFORM=offscreen PYTHONDONTWRITEBYTECODE=1 \
    PYTHONPATH="$prefix/lib/python3/dist-packages" VOKEMU_LIBRARY="$prefix/$libdir/libvokemu.so.1" \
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
