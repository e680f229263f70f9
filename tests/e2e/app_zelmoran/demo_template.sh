#!/usr/bin/env bash
# demo_template.sh <brelstan> <folder>: makes the demo data folder once for a run of the
# end-to-end scripts (<folder>/c is its drive C); each script works on its own copy of it (see
# e2e_setup).
set -euo pipefail
brelstan="$1"
dir="$2"
rm -rf "$dir" "$dir.new"
mkdir -p "$dir.new/c/LUMA_WRK"
if ! ZEL_DRIVE_C="$dir.new/c" "$brelstan" --demo 'C:\LUMA_WRK' >"$dir.new/brelstan.out" 2>&1; then
  echo "brelstan --demo: $(cat "$dir.new/brelstan.out")"
  exit 1
fi
# The day it was made: the demo's documents are dated by it ("today's" statement among them), so
# a script that starts on another day (a run past midnight) makes a demo folder of its own.
printf '%(%F)T\n' -1 >"$dir.new/made_on"
mv "$dir.new" "$dir"
