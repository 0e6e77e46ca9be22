#!/bin/sh
# The library's dynamic symbol table holds exactly the names of the numbered
# index (each doubled name once), the ordinal lookup and the documented extras.
set -eu
lib=$1
index=$2
expected=$(mktemp)
actual=$(mktemp)
trap 'rm -f "$expected" "$actual"' EXIT
{
  grep -v '^#' "$index" | awk 'NF == 2 { print $2 }'
  printf '%s\n' VokExportByOrdinal GetMainMemoryBlock SetMainMemoryBlock GetVideoMemoryBlock \
    SetVideoMemoryBlock GetScreenBitmap PasteString VokVersion VokSetMessageHandler VokLastError \
    VokClearError VokStepFrames VokKeyCode VokTypable VokTypeText VokSetBreakpoint VokSetBreakpointAt VokClearBreakpoint VokClearBreakpoints VokSetWatchpoint \
    VokClearWatchpoints VokStopReason VokStateSize VokSaveState VokLoadState VokScreenText \
    VokScreenPixels VokScreenRgb VokScreenIndices VokVideoMemory VokMainMemory VokSetSoundCapture VokSoundSamples \
    VokSetSoundHandler VokStopped
} | sort -u > "$expected"
# Every name is under the version node VOKEMU_1 (the node itself is listed too).
nm -D --defined-only "$lib" | awk '{ print $NF }' | grep -vx 'VOKEMU_1' > "$actual.all"
if grep -v '@@VOKEMU_1$' "$actual.all"; then
  echo "the names above are not under the version node VOKEMU_1" >&2
  exit 1
fi
sed 's/@@VOKEMU_1$//' "$actual.all" | sort > "$actual"
rm -f "$actual.all"
count=$(grep -v '^#' "$index" | awk 'NF == 2' | wc -l)
distinct=$(grep -v '^#' "$index" | awk 'NF == 2 { print $2 }' | sort -u | wc -l)
if [ "$count" -ne 164 ] || [ "$distinct" -ne 152 ]; then
  echo "the index has $count exports, $distinct names; expected 164 and 152" >&2
  exit 1
fi
if ! diff -u "$expected" "$actual"; then
  echo "dynamic symbols of $lib differ from the interface (- missing, + extra)" >&2
  exit 1
fi
if [ "$(uniq -d "$actual" | wc -l)" -ne 0 ]; then
  echo "a name is defined twice" >&2
  exit 1
fi
echo "$(wc -l < "$actual") exported names, as documented"
