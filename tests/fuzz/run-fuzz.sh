#!/bin/sh
# Runs the LoadFromFile fuzz target for a bounded time, from a fixed seed so
# that a CI run is repeatable.
# Usage: run-fuzz.sh <fuzz_loadfromfile binary> [seconds] [extra seed folder]
set -eu
binary=$1
seconds=${2:-60}
extra=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
corpus=$(mktemp -d "${TMPDIR:-/tmp}/vokemu-corpus-XXXXXX")
trap 'rm -rf "$corpus"' EXIT
cp "$here"/seeds/* "$corpus"/
if [ -n "$extra" ] && [ -d "$extra" ]; then cp "$extra"/* "$corpus"/; fi
"$binary" -seed=1 -max_total_time="$seconds" -max_len=100000 -rss_limit_mb=4096 -timeout=60 \
  -dict="$here/loadfromfile.dict" \
  -print_final_stats=1 "$corpus"
