#!/usr/bin/env bash
# The idle window's cost: starts each given vokemu under its own Xvfb, lets the
# ROM reach BASIC, then reads the process's CPU time and context switches (all
# threads) from /proc over a measuring interval. Programs alternate round by
# round, each pinned to the same core, and the median round is reported.
#   bench/window_idle.sh [-r ROUNDS] [-s SECONDS] [-c CPU] VOKEMU [VOKEMU...]
set -euo pipefail
rounds=3 seconds=20 cpu=2
while getopts r:s:c: o; do
  case $o in r) rounds=$OPTARG ;; s) seconds=$OPTARG ;; c) cpu=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-r ROUNDS] [-s SECONDS] [-c CPU] VOKEMU..." >&2; exit 2; }

# CPU time of the whole process in nanoseconds, summed over its threads from
# the scheduler's own account (the clock ticks of /proc/PID/stat are 10 ms
# apiece, too coarse for a fraction of a per cent), and its context switches.
ticks() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {printf "%d\n", n}'; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ {n += $2} END {print n + 0}'
}

measure() { # prints "cpu_percent switches_per_second"
  local program=$1 work display xvfb pid t0 t1 s0 s1
  work=$(mktemp -d)
  display=$((200 + RANDOM % 600))
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  # A private copy of the program folder: no snapshot of another run is resumed.
  cp -r "$(dirname "$program")"/. "$work/"
  (cd "$work" && HOME="$work" XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" DISPLAY=":$display" QT_QPA_PLATFORM=xcb exec taskset -c "$cpu" \
     "$work/$(basename "$program")" >/dev/null 2>&1) &
  pid=$!
  sleep 5  # the window opens, the ROM starts, BASIC waits for a key
  t0=$(ticks $pid); s0=$(switches $pid)
  sleep "$seconds"
  t1=$(ticks $pid); s1=$(switches $pid)
  kill $pid 2>/dev/null; wait $pid 2>/dev/null || true
  kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null || true
  rm -rf "$work"
  awk -v dt=$((t1 - t0)) -v ds=$((s1 - s0)) -v s="$seconds" \
    'BEGIN {printf "%.2f %.1f\n", 100 * dt / 1e9 / s, ds / s}'
}

declare -A cpu_of sw_of
for r in $(seq "$rounds"); do
  for p in "$@"; do
    read -r c s < <(measure "$p")
    echo "round $r: $p: $c % of a core, $s context switches/s"
    cpu_of[$p]+="$c "; sw_of[$p]+="$s "
  done
done
med() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
for p in "$@"; do
  echo "median: $p: $(med "${cpu_of[$p]}") % of a core, $(med "${sw_of[$p]}") context switches/s"
done
