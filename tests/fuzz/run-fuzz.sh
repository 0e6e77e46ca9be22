#!/bin/sh
# Runs a fuzz target for a bounded time, from a fixed seed so that a CI run is
# repeatable. The corpus lives in a temporary folder removed at the end.
# Usage: run-fuzz.sh <target binary> <seconds> <max input length> <dictionary or ""> [seed folders...]
set -eu
binary=$1
seconds=$2
maxlen=$3
dict=$4
shift 4
corpus=$(mktemp -d "${TMPDIR:-/tmp}/vokemu-corpus-XXXXXX")
trap 'rm -rf "$corpus"' EXIT
for seeds in "$@"; do
  if [ -d "$seeds" ]; then find "$seeds" -maxdepth 1 -type f -exec cp {} "$corpus"/ \; ; fi
done
set -- -seed=1 -max_total_time="$seconds" -max_len="$maxlen" -rss_limit_mb=4096 -timeout=20 \
  -print_final_stats=1
if [ -n "$dict" ]; then set -- "$@" -dict="$dict"; fi
"$binary" "$@" "$corpus"
