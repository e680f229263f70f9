#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo data folder when missing and starts the program.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
ZEL_TARGETS="zelmoran brelstan" "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_BENCH=OFF
export ZEL_DRIVE_C="${ZEL_DRIVE_C:-$root/demo/c}"
mkdir -p "$ZEL_DRIVE_C/LUMA_WRK"
if [ -x "$root/build/platform/suite/brelstan" ] && [ ! -e "$ZEL_DRIVE_C/LUMA_WRK/.demo" ]; then
  "$root/build/platform/suite/brelstan" --demo 'C:\LUMA_WRK' && touch "$ZEL_DRIVE_C/LUMA_WRK/.demo"
fi
exec "$root/build/app/zelmoran" 'C:\LUMA_WRK' "$@"
