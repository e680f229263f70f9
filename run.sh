#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo data folder when missing and starts the program.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
# The compiler's output goes to a log; the terminal shows only the build's progress.
mkdir -p "$root/build"
log="$root/build/build.log"
echo "Building zelmoran, brelstan and qxftp (compiler output in build/build.log)..."
set +e
ZEL_TARGETS="zelmoran brelstan qxftp" "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_BENCH=OFF 2>&1 |
  tee "$log" | "$root/scripts/build_progress.sh"
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  echo "The build failed; the whole output is in build/build.log."
  exit "$status"
fi
export ZEL_DRIVE_C="${ZEL_DRIVE_C:-$root/demo/c}"
# The station is 1 unless ZEL_STATION says otherwise (the program itself would take it from the
# host name); the demo is made for that station too, so that the enterprise and branch it
# remembers are the started station's.
export ZEL_STATION="${ZEL_STATION:-1}"
mkdir -p "$ZEL_DRIVE_C/LUMA_WRK"
if [ -x "$root/build/platform/suite/brelstan" ] && [ ! -e "$ZEL_DRIVE_C/LUMA_WRK/.demo" ]; then
  "$root/build/platform/suite/brelstan" --demo 'C:\LUMA_WRK' && touch "$ZEL_DRIVE_C/LUMA_WRK/.demo"
fi
# The program keeps its work files and the printouts sent to a file in the station's folder
# STACJA<nn> of the configuration folder, and it is started in that folder, so that every file
# it names relative to its start folder (the exchange files' default folders, the devices'
# folders) lands there too and never in the source checkout.
# Drive C: stays where it was when the folder changes.
ZEL_DRIVE_C="$(cd "$ZEL_DRIVE_C" && pwd)"
nn="$ZEL_STATION"
[[ "$nn" =~ ^[0-9]$ ]] && nn="0$nn"
station="$ZEL_DRIVE_C/LUMA_WRK/STACJA$nn"
mkdir -p "$station"
# The brewery exchange's transfer program, where the program runs it: FTP\QXFTP.exe.
"$root/scripts/install_qxftp.sh" "$root/build" "$station"
cd "$station"
exec "$root/build/app/zelmoran" 'C:\LUMA_WRK' "$@"
