#!/bin/sh
# Runs a test program that needs the ROM images in a build that does not
# compile them in; without them it says where it looked and exits 77, which
# the test counts as skipped.
data=${XDG_DATA_HOME:-${HOME:-/nonexistent}/.local/share}
for folder in "${VOKEMU_ROM_DIR:-}" "$data/vokemu/roms"; do
  if [ -n "$folder" ] && [ -f "$folder/lvov-v1.rom" ]; then exec "$@"; fi
done
echo "skipped: needs the ROM image lvov-v1.rom, which this build does not compile in;" \
  "looked in \$VOKEMU_ROM_DIR (${VOKEMU_ROM_DIR:-not set}) and $data/vokemu/roms/" >&2
exit 77
