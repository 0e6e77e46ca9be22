#!/usr/bin/env bash
# The browser build's speed beside the native one, for the same work: the ROM's
# whole start-up (vokbench's BM_RomBoot natively, the speed page in headless
# Chromium for the WebAssembly build). Prints both figures and their ratio.
#   bench/web_speed.sh [-s SECONDS] [VOKBENCH] [SITE]
#   (defaults: build/bench/vokbench, build-web/site)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=3
while getopts s: o; do
  case $o in s) seconds=$OPTARG ;; *) exit 2 ;; esac
done
shift $((OPTIND - 1))
vokbench=${1:-build/bench/vokbench}
site=${2:-build-web/site}

native=$("$vokbench" --benchmark_filter='^BM_RomBoot$' --benchmark_min_time="$seconds" \
           --benchmark_format=json 2>/dev/null |
         python3 -c 'import json,sys; print(json.load(sys.stdin)["benchmarks"][0]["instr/s"])')
web=$(node bench/web_speed.mjs "$site" "$native" "$seconds" |
      python3 -c 'import json,sys; print(json.load(sys.stdin)["instructionsPerSecond"])')
python3 - "$native" "$web" <<'PY'
import sys
native, web = map(float, sys.argv[1:])
print(f"ROM start-up, native (vokbench):   {native / 1e6:8.1f} M instructions/s")
print(f"ROM start-up, WebAssembly (page):  {web / 1e6:8.1f} M instructions/s")
print(f"ratio: {web / native:.2f} of native (target: at least 0.33)")
PY
