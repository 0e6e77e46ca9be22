#!/usr/bin/env bash
# What the Registers and flags window costs: runs each given vokregcost under its
# own Xvfb without the window and with it, pinned to one core, the programs and
# the two ways alternating round by round; reports per round and as medians the
# process's share of a core with the window minus without it, and the X server's.
#   [ROUNDS=5] [SECONDS_RUN=15] [CPU=2] bench/regview_cost.sh VOKREGCOST [VOKREGCOST...]
set -euo pipefail
rounds=${ROUNDS:-5} seconds=${SECONDS_RUN:-15} cpu=${CPU:-2}
[ $# -ge 1 ] || { echo "usage: [ROUNDS=N] [SECONDS_RUN=N] [CPU=N] $0 VOKREGCOST..." >&2; exit 2; }

# Prints "process_percent xserver_percent" of one run.
measure() {
  xvfb-run -a taskset -c "$cpu" "$1" "$seconds" "$2" 2>/dev/null |
    sed -n 's/.*: \([0-9.]*\) % of a core.*X server \([0-9.]*\) %.*/\1 \2/p'
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for r in $(seq "$rounds"); do
  for p in "$@"; do
    read -r own0 server0 < <(measure "$p" none)
    read -r own1 server1 < <(measure "$p" registers)
    own=$(awk -v a="$own1" -v b="$own0" 'BEGIN {printf "%.2f", a - b}')
    server=$(awk -v a="$server1" -v b="$server0" 'BEGIN {printf "%.2f", a - b}')
    echo "round $r: $p: without $own0 %, with $own1 %: the window $own % of a core, X server $server % ($server0 -> $server1)"
    echo "$p $own $server" >>"$results"
  done
done
# The median round of each program, by the window's own share and by the X server's.
for p in "$@"; do
  own=$(awk -v p="$p" '$1 == p {print $2}' "$results" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  server=$(awk -v p="$p" '$1 == p {print $3}' "$results" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
  echo "median: $p: the window $own % of a core, X server $server %"
done
