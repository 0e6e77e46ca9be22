#!/usr/bin/env bash
# Debian's RetroArch runs the core on a shared game under a virtual X server,
# with a configuration of the test's own (no menu, no sound device), and its
# screenshot at the last frame equals the headless runner's picture of the
# same frames.
#   retroarch_test.sh CORE VOKEMU CONTENT FRAMES
set -euo pipefail
core=$1 vokemu=$2 content=$3 frames=$4
for tool in retroarch xvfb-run dbus-run-session; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (./dev.sh installs retroarch and xvfb)"
    exit 77
  fi
done
if [ ! -f "$content" ]; then
  echo "skipped: no $content (the shared data folder)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/config" "$work/saves" "$work/system" "$work/shots"
cat > "$work/retroarch.cfg" <<CFG
gamemode_enable = "false"
audio_driver = "null"
audio_enable = "false"
menu_driver = "null"
video_driver = "gl"
video_gpu_screenshot = "false"
video_vsync = "false"
video_fullscreen = "false"
video_font_enable = "false"
pause_nonactive = "false"
config_save_on_exit = "false"
savefile_directory = "$work/saves"
savestate_directory = "$work/saves"
system_directory = "$work/system"
screenshot_directory = "$work/shots"
libretro_info_path = "$(dirname "$core")"
input_joypad_driver = "null"
notification_show_autoconfig = "false"
CFG
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"
# RetroArch asks a session bus for its game mode, and aborts without one.
dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" retroarch --config="$work/retroarch.cfg" -L "$core" \
  --max-frames="$frames" --max-frames-ss --max-frames-ss-path="$work/retroarch.png" "$content" \
  > "$work/retroarch.log" 2>&1 || fail "RetroArch failed: $(tail -20 "$work/retroarch.log")"
[ -s "$work/retroarch.png" ] || fail "RetroArch wrote no screenshot: $(tail -20 "$work/retroarch.log")"

QT_QPA_PLATFORM=offscreen VOKEMU_HOME="$work/saves" "$vokemu" --headless --frames "$frames" \
  --screenshot "$work/headless.png" "$content" || fail "the headless run failed"
# The pictures' pixels, whatever each PNG writer's chunks.
python3 - "$work/retroarch.png" "$work/headless.png" <<'PY' || fail "the pictures differ"
import sys, zlib, struct
def pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, width = 8, b"", 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}[colour]
            assert depth == 8, (path, depth)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[j] for j in range(stride) if j % channels < 3))
        prev = line
    return width, height, rows
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
if a[:2] != b[:2]:
    sys.exit(f"sizes {a[:2]} and {b[:2]}")
bad = sum(1 for x, y in zip(a[2], b[2]) if x != y)
if bad:
    sys.exit(f"{bad} of {a[1]} rows differ")
print(f"RetroArch's picture equals the headless one ({a[0]}x{a[1]})")
PY
