#!/usr/bin/env bash
# run.sh starts the program in the station's work folder STACJA<nn> of the demo's configuration
# folder (station 1 unless ZEL_STATION is set), whatever
# folder it was called from, so that the program's work files and printouts to a file never land
# in the source checkout; drive C: keeps naming the same folder; the brewery's transfer program
# stands in the station's folder as FTP/QXFTP.exe, where the program runs it. The build and the
# programs are stand-ins here: the program only says where it runs and what drive C: is.
# Usage: run_station_folder_test.sh <run.sh>
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/checkout"
mkdir -p "$root/scripts" "$root/build/app" "$root/build/platform/suite" "$root/build/exchange" \
  "$work/elsewhere"
cp "$1" "$root/run.sh"
cp "$(dirname "$1")/scripts/install_qxftp.sh" "$root/scripts/"
printf '#!/usr/bin/env bash\necho transfer\n' >"$root/build/exchange/qxftp"
chmod +x "$root/build/exchange/qxftp"
printf '#!/usr/bin/env bash\nexit 0\n' >"$root/scripts/setup.sh"
printf '#!/usr/bin/env bash\nexit 0\n' >"$root/scripts/build.sh"
printf '#!/usr/bin/env bash\ncat >/dev/null\n' >"$root/scripts/build_progress.sh"
# The demo maker says for which station it remembers the enterprise and branch.
printf '#!/usr/bin/env bash\necho "demo st=$ZEL_STATION" >>"$(dirname "$0")/demo.log"\n' >"$root/build/platform/suite/brelstan"
printf '#!/usr/bin/env bash\necho "pwd=$(pwd)"\necho "c=$ZEL_DRIVE_C"\necho "st=$ZEL_STATION"\n' >"$root/build/app/zelmoran"
chmod +x "$root"/scripts/*.sh "$root/build/app/zelmoran" "$root/build/platform/suite/brelstan"
out="$(cd "$work/elsewhere" && ZEL_DRIVE_C=../c ZEL_STATION=3 bash "$root/run.sh" 2>&1)"
grep -qx "pwd=$work/c/LUMA_WRK/STACJA03" <<<"$out" || { echo "FAIL: not in the station's folder: $out"; exit 1; }
grep -qx "c=$work/c" <<<"$out" || { echo "FAIL: drive C: moved: $out"; exit 1; }
[ -x "$work/c/LUMA_WRK/STACJA03/FTP/QXFTP.exe" ] && [ "$("$work/c/LUMA_WRK/STACJA03/FTP/QXFTP.exe")" = transfer ] ||
  { echo "FAIL: no transfer program in the station's folder"; exit 1; }
out="$(cd "$root" && env -u ZEL_DRIVE_C -u ZEL_STATION bash "$root/run.sh" 2>&1)"
grep -qx "pwd=$root/demo/c/LUMA_WRK/STACJA01" <<<"$out" || { echo "FAIL: not in the default station's folder: $out"; exit 1; }
grep -qx "st=1" <<<"$out" || { echo "FAIL: the default station is not 1: $out"; exit 1; }
grep -qx "demo st=1" "$root/build/platform/suite/demo.log" ||
  { echo "FAIL: the demo was not made for station 1: $(cat "$root/build/platform/suite/demo.log")"; exit 1; }
out="$(cd "$root" && env -u ZEL_DRIVE_C ZEL_STATION=12 bash "$root/run.sh" 2>&1)"
grep -qx "pwd=$root/demo/c/LUMA_WRK/STACJA12" <<<"$out" || { echo "FAIL: not in station 12's folder: $out"; exit 1; }
echo ok
