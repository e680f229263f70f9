#!/usr/bin/env bash
# Installs the brewery exchange's transfer program of a build where a station's program looks
# for it: <station>/FTP/QXFTP.exe (the program runs FTP\QXFTP.exe of the folder it was started
# in). The copy is made under another name and renamed, so a station never finds half of it.
# Usage: install_qxftp.sh <build folder> <station folder>
set -euo pipefail
build="$1" station="$2"
program="$build/exchange/qxftp"
[ -x "$program" ] || { echo "no transfer program at $program" >&2; exit 1; }
mkdir -p "$station/FTP"
cp "$program" "$station/FTP/.QXFTP.exe.new"
chmod 755 "$station/FTP/.QXFTP.exe.new"
mv -f "$station/FTP/.QXFTP.exe.new" "$station/FTP/QXFTP.exe"
