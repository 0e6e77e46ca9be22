#!/bin/sh
# The calls the fast loops make, per loop, in built binaries: what link-time
# optimisation left out of line. In the instruction's path there should be
# none but the port accesses (ReadPortAt, WritePort) and the stop actions.
#   bench/loop_calls.sh build/bin/vokemu build/bin/libvokemu.so ...
set -eu
for binary in "$@"; do
  nm -S "$binary" | awk '$3 ~ /^[tT]$/ && $4 ~ /^_ZN5i80804Loop/ { print $1, $2, $4 }' |
    while read -r address size mangled; do
      start=$((0x$address))
      end=$((start + 0x$size))
      echo "$binary: $(echo "$mangled" | c++filt | sed 's/) *(.*/)/; s/^i8080::LoopEnd //')"
      objdump -d -C --no-show-raw-insn --start-address=$start --stop-address=$end "$binary" |
        sed -n 's/.*call *[0-9a-f]* <\(.*\)>$/\1/p' | sed 's/(unsigned.*\|(int.*\|()$//' |
        sort | uniq -c | sort -rn | sed 's/^/  /'
    done
done
