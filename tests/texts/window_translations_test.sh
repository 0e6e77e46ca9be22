#!/bin/sh
# The window's .ts files hold a finished translation of every text the code
# hands to tr(): lupdate over the sources into copies of them, then lrelease
# must report no unfinished entry.
# Arguments: lupdate, lrelease, the source folder.
set -eu
lupdate=$1 lrelease=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for lang in uk ru; do
  cp "$source/emulator/ui/translations/vokemu_$lang.ts" "$work/"
  "$lupdate" -silent -no-obsolete -locations none "$source/emulator/ui" "$source/emulator/api" \
             -ts "$work/vokemu_$lang.ts"
  report=$("$lrelease" "$work/vokemu_$lang.ts" -qm "$work/vokemu_$lang.qm")
  echo "$lang: $report"
  case $report in
    *" 0 unfinished"*) ;;
    *) status=1
       grep -B2 'type="unfinished"' "$work/vokemu_$lang.ts" | grep '<source>' || true ;;
  esac
done
exit $status
