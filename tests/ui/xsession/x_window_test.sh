#!/usr/bin/env bash
# The real window in a real X session: a virtual X server of its own with a
# window manager (openbox), keys typed by xdotool as the X server delivers a
# person's typing, the close by signal and by the window manager, under a
# PulseAudio server of its own where one is installed.
#   x_window_test.sh VOKEMU CASE [ARG]
# CASE:
#   typing LAYOUT      BASIC lines typed at 90 and 20 ms a key under host layout
#                      LAYOUT (us; ua: US and Ukrainian), LISTed and RUN
#   wrapped-lines      a full screen, then a dozen lines of 40 characters typed
#                      fast through the wrap and scroll, LISTed
#   rollover           three keys rolled over, held 1-4 frames with every overlap
#   closes N           N closes by SIGTERM at different moments: status 0 and a
#                      loadable close snapshot each time
#   bad-file           a damaged file named at the start: the window, its message
#                      once, and status 0 after a close by the window manager
# The window's state is read through its own files: a host key of the
# settings takes a Quick Save, whose screen the headless runner reads.
set -euo pipefail
vokemu=$1 case=$2 arg=${3:-}
for tool in Xvfb xdotool openbox setxkbmap; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (./dev.sh installs xvfb, xdotool, openbox and x11-xkb-utils)"
    exit 77
  fi
done
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/window.err" ] && sed 's/^/  window: /' "$work/window.err" >&2
  exit 1
}
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR

# The X server picks a free display itself and names it; -noreset keeps the
# layout set below when its last client goes.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -1 "$work/display")
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done

if [ -z "${VOKTEST_NO_AUDIO:-}" ] && command -v pulseaudio >/dev/null; then
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=yes \
    -L module-null-sink -L "module-native-protocol-unix auth-anonymous=1 socket=$work/runtime/native" \
    >"$work/pulse.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do [ -S "$work/runtime/native" ] && break; sleep 0.05; done
  export PULSE_SERVER=unix:$work/runtime/native
fi

home=$work/home
headless() { QT_QPA_PLATFORM=offscreen VOKEMU_HOME=$work/headless "$vokemu" --headless "$@"; }
# The Tools key (XF86Tools, in every layout's key map) takes a Quick Save: a host
# key of the settings, which no longer reaches the Lvov.
fresh_home() {
  rm -rf "$home"
  mkdir -p "$home"
  printf '[HostKeys]\nQuickSave=Tools\n' >"$home/Settings.ini"
}
# The program's visible windows named like PATTERN, as many as are there now.
# A window that goes while xdotool walks the tree makes it fail: that is none.
windows_of() { xdotool search --onlyvisible --pid "$window" --name "$1" 2>/dev/null || true; }
# Waits (a minute at most) until the program shows COUNT such windows; prints the first.
await_windows() {
  local ids=""
  for _ in $(seq 1200); do
    ids=$(windows_of "$1")
    [ "$(grep -c . <<<"$ids")" -ge "${2:-1}" ] && break
    kill -0 "$window" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.05
  done
  [ "$(grep -c . <<<"$ids")" -ge "${2:-1}" ] || return 1
  head -1 <<<"$ids"
}
window=""
start_window() {
  VOKEMU_HOME=$home "$vokemu" "$@" >"$work/window.out" 2>"$work/window.err" &
  window=$!
  local id
  id=$(await_windows 'VOK emulator') || fail "no window"
  xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
  # BASIC's prompt: the machine reads its keyboard.
  await_screen '^GO$' >/dev/null
}
# The screen's rows of text now, through a Quick Save.
screen_now() {
  rm -f "$home/QuickSave.VokLVE"
  xdotool key XF86Tools
  for _ in $(seq 200); do [ -s "$home/QuickSave.VokLVE" ] && break; sleep 0.05; done
  [ -s "$home/QuickSave.VokLVE" ] || fail "the Tools key took no Quick Save"
  sleep 0.1  # the rename is done once the file is there; the writer may still close it
  headless --frames 1 --screen-text "$work/screen.txt" "$home/QuickSave.VokLVE" >/dev/null 2>&1 ||
    fail "the Quick Save does not load"
  cut -d' ' -f3- "$work/screen.txt"
}
# Waits (a minute at most) until a row of the screen matches the pattern,
# or, with a count first, until that many rows do (a program still printing
# has shown only some of its lines).
await_screen() {
  local rows count=1
  if [ $# -gt 1 ]; then count=$1; shift; fi
  for _ in $(seq 60); do
    rows=$(screen_now)
    if [ "$(grep -cE "$1" <<<"$rows")" -ge "$count" ]; then
      printf '%s\n' "$rows"
      return 0
    fi
    sleep 1
  done
  fail "not $count rows match '$1' on the screen:
$rows"
}
close_by_signal() {
  kill -TERM "$window"
  local status=0
  wait "$window" || status=$?
  [ "$status" -eq 0 ] || fail "status $status after SIGTERM"
  ! grep -qiE 'double free|corruption|Segmentation' "$work/window.err" || fail "the close crashed"
}
# What LIST prints for the program of the close snapshot, line by line.
listing() {
  headless --frames 400 --type $'NEW\r' --tty "$work/boot.txt" >/dev/null 2>&1
  headless --frames 400 --type $'LIST\r' --tty "$work/list.txt" "$home/OnClose.VokLVE" >/dev/null 2>&1 ||
    fail "the close snapshot does not load"
  # What the start printed comes first; the listing follows the LIST typed.
  tr -d '\r' <"$work/list.txt" | sed -n '/^LIST$/,$p' | sed '1d' | sed '/^GO$/,$d' | sed '/^$/d' |
    python3 -c 'import sys; sys.stdout.write(sys.stdin.read().upper())'  # the printout has Cyrillic in lower case
}
expect_listing() {
  local got
  got=$(listing)
  [ "$got" = "$(python3 -c 'import sys; print(sys.argv[1].upper())' "$1")" ] || fail "LIST shows
$got
instead of
$1"
}
type_line() {  # DELAY TEXT: the line and Enter
  xdotool type --delay "$1" -- "$2"
  xdotool key Return
}

case $case in
  typing)
    # Ukrainian as a Ukrainian keyboard has it: the second group beside the US
    # one, where xdotool's typing locks the group of each character's key.
    if [ "$arg" = ua ]; then layouts=us,ua; else layouts=$arg; fi
    setxkbmap -layout "$layouts" || fail "no layout $layouts"
    fresh_home
    start_window
    lines=('10 PRINT "NAT";2+3' '20 PRINT "NAT";2+3')
    type_line 90 "${lines[0]}"
    type_line 20 "${lines[1]}"
    if [ "$arg" = ua ]; then
      lines+=('30 PRINT "ПРИВЕТ, ЛЬВОВ!";7*6')
      type_line 20 "${lines[2]}"
    fi
    type_line 20 'RUN'
    printed=2
    [ "$arg" = ua ] && printed=3
    rows=$(await_screen "$printed" '^ПРИВЕТ, ЛЬВОВ! 42 ?$|^NAT 5 ?$')
    [ "$(grep -cE '^NAT 5 ?$' <<<"$rows")" -eq 2 ] || fail "RUN printed
$rows"
    close_by_signal
    expect_listing "$(printf '%s\n' "${lines[@]}")"
    ;;
  wrapped-lines)
    fresh_home
    start_window
    type_line 20 'FOR I=1 TO 40:PRINT I:NEXT'
    await_screen '^ ?40 ?$' >/dev/null
    lines=()
    for n in $(seq 100 10 210); do
      # 40 characters: the line number, REM and letters, digits and punctuation.
      line=$(printf '%s REM %s' "$n" "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,.;:+-*/=<>()")
      lines+=("${line:0:40}")
      type_line 20 "${line:0:40}"
    done
    type_line 20 'PRINT 7*6'
    await_screen '^ ?42 ?$' >/dev/null
    close_by_signal
    expect_listing "$(printf '%s\n' "${lines[@]}")"
    ;;
  rollover)
    fresh_home
    start_window
    # Three keys, each held HOLD frames (20 ms), the next pressed OVERLAP
    # frames before the last is let go; a line of such triples.
    letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ
    expected=() next=0 line="" n=100
    for hold in 1 2 3 4; do
      for overlap in $(seq 0 $((hold - 1))) "$hold"; do
        keys=() triple=""
        for k in 0 1 2; do
          c=${letters:$(((next + k) % 26)):1}
          keys+=("$(tr 'A-Z' 'a-z' <<<"$c")")
          triple+=$c
        done
        next=$((next + 3))
        # Events at whole milliseconds: down at k*(hold-overlap) frames, up HOLD frames later;
        # an overlap of a whole hold presses the three at once.
        step=$(((hold - overlap) * 20)) length=$((hold * 20))
        events=$(for k in 0 1 2; do
          echo "$((k * step)) 0 keydown ${keys[$k]}"
          echo "$((k * step + length)) 1 keyup ${keys[$k]}"
        done | sort -s -n -k1,1 -k2,2)
        chain=() at=0
        while read -r t _ what key; do
          [ "$t" -gt "$at" ] && chain+=(sleep "$(printf '0.%03d' $((t - at)))")
          chain+=("$what" "$key")
          at=$t
        done <<<"$events"
        [ -n "$line" ] || { xdotool type --delay 40 "$n REM "; line="$n REM "; }
        xdotool "${chain[@]}"
        xdotool key space
        line+="$triple "
        if [ ${#line} -gt 28 ]; then
          xdotool key Return
          expected+=("$line")
          line="" n=$((n + 10))
        fi
      done
    done
    if [ -n "$line" ]; then
      xdotool key Return
      expected+=("$line")
    fi
    type_line 40 'PRINT 7*6'
    await_screen '^ ?42 ?$' >/dev/null
    close_by_signal
    expect_listing "$(printf '%s\n' "${expected[@]}")"
    ;;
  closes)
    fresh_home
    for round in $(seq "${arg:-10}"); do
      VOKEMU_HOME=$home "$vokemu" >"$work/window.out" 2>"$work/window.err" &
      window=$!
      await_windows 'VOK emulator' >/dev/null || fail "round $round: no window"
      # Right away, or up to a second and a half into the run.
      [ $((round % 4)) -eq 0 ] || sleep "0.$((round % 4 * 4))"
      close_by_signal
      [ -s "$home/OnClose.VokLVE" ] || fail "round $round: no close snapshot"
      headless --frames 1 "$home/OnClose.VokLVE" >/dev/null 2>&1 ||
        fail "round $round: the close snapshot does not load"
    done
    echo "$arg closes by SIGTERM: status 0, the close snapshot loads"
    ;;
  bad-file)
    fresh_home
    head -c 40 /dev/urandom >"$work/damaged.lvt"
    printf 'LVOV/2.0/\xd0' >"$work/truncated.lvt"
    for file in damaged truncated; do
      VOKEMU_HOME=$home "$vokemu" "$work/$file.lvt" >"$work/window.out" 2>"$work/window.err" &
      window=$!
      await_windows 'VOK emulator' >/dev/null || fail "$file: no window"
      # The message box, over the window.
      await_windows . 2 >/dev/null || fail "$file: no message box"
      [ "$(grep -c "$file.lvt" "$work/window.err")" -eq 1 ] || fail "$file: the reason is not said once on standard error"
      xdotool key Return  # OK
      id=$(await_windows 'VOK emulator') || fail "$file: no window after the message"
      xdotool windowactivate --sync "$id" >/dev/null 2>&1 || true
      await_screen '^GO$' >/dev/null
      xdotool key alt+F4  # openbox closes the window as its close button does
      status=0
      wait "$window" || status=$?
      [ "$status" -eq 0 ] || fail "$file: status $status at the close"
      headless --frames 1 "$home/OnClose.VokLVE" >/dev/null 2>&1 || fail "$file: the close snapshot does not load"
    done
    ;;
  *)
    fail "unknown case $case"
    ;;
esac
echo "passed: $case $arg"
