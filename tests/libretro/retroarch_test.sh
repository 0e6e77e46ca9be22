#!/usr/bin/env bash
# Debian's RetroArch runs the core on a shared game under a virtual X server,
# with a configuration of the test's own (no menu, no sound device), and its
# screenshot at the last frame equals the headless runner's picture of the
# same frames.
#   retroarch_test.sh CORE VOKEMU CONTENT FRAMES PNG_SAME
set -euo pipefail
core=$1 vokemu=$2 content=$3 frames=$4 png_same=$5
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
"$png_same" "$work/retroarch.png" "$work/headless.png" || fail "RetroArch's picture differs from the headless one"
