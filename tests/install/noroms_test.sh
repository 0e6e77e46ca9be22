#!/usr/bin/env bash
# A build without embedded ROMs, run as a user would: without the images it
# refuses to start and names the folders it looked in; with them in the program
# folder it starts BASIC.
#   noroms_test.sh VOKEMU_EXECUTABLE ROM_SOURCE_FOLDER
set -euo pipefail
vokemu=$1
roms=$2
# A source without the images (a distribution's) may name them elsewhere.
if [ ! -f "$roms/lvov-v1.rom" ] && [ -n "${VOKEMU_ROM_DIR:-}" ]; then roms=$VOKEMU_ROM_DIR; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/home" "$work/xdg"
# No ROM anywhere: not named by the environment, not in the user's data folder.
unset VOKEMU_ROM_DIR
export XDG_DATA_HOME="$work/xdg"
status=0
VOKEMU_HOME="$work/home" QT_QPA_PLATFORM=offscreen "$vokemu" --headless --frames 1 \
  2> "$work/err" || status=$?
[ "$status" = 1 ] || fail "without ROMs the status is $status"
grep -q 'lvov-v1.rom' "$work/err" || fail "the message names no ROM: $(cat "$work/err")"
grep -qF "$work/home/" "$work/err" || fail "the message names no folder: $(cat "$work/err")"
grep -qF "$work/xdg/vokemu/roms/" "$work/err" || fail "the message names no user folder: $(cat "$work/err")"

if [ ! -f "$roms/lvov-v1.rom" ]; then
  echo "without ROMs ok; no lvov-v1.rom in $roms to start BASIC with (set VOKEMU_ROM_DIR)"
  exit 0
fi

# A folder named by VOKEMU_ROM_DIR, then the user's data folder.
mkdir "$work/named"
cp "$roms"/lvov-v1.rom "$work/named/"
VOKEMU_ROM_DIR="$work/named" VOKEMU_HOME="$work/home" QT_QPA_PLATFORM=offscreen "$vokemu" \
  --headless --frames 30 --paste $'PRINT 7*6\r' --tty "$work/tty.txt" || fail "VOKEMU_ROM_DIR was not used"
grep -q ' 42' "$work/tty.txt" || fail "BASIC did not answer: $(cat "$work/tty.txt")"
mkdir -p "$work/xdg/vokemu/roms"
cp "$roms"/lvov-v1.rom "$work/xdg/vokemu/roms/"
VOKEMU_HOME="$work/home" QT_QPA_PLATFORM=offscreen "$vokemu" --headless --frames 30 \
  --paste $'PRINT 7*6\r' --tty "$work/tty.txt" || fail "the user's data folder was not used"
grep -q ' 42' "$work/tty.txt" || fail "BASIC did not answer: $(cat "$work/tty.txt")"
rm -r "$work/xdg/vokemu"

cp "$roms"/lvov-v1.rom "$work/home/"
VOKEMU_HOME="$work/home" QT_QPA_PLATFORM=offscreen "$vokemu" --headless --frames 30 \
  --paste $'PRINT 2+3\r' --tty "$work/tty.txt" || fail "with the ROM the run failed"
grep -q ' 5' "$work/tty.txt" || fail "BASIC did not answer: $(cat "$work/tty.txt")"
echo "ROMs from files ok"
