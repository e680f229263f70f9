#!/usr/bin/env bash
# The reading of a van's documents (F8) through the device maker's program of the method
# "WinSet.exe" on a fresh demo folder. Without the program in the SET folder the read names it
# as the load does, by its place "SET\winset.exe"; with a stand-in program there the device's
# files are loaded (F9), and the files the program leaves in the SET folder (the van's invoices,
# JAN.fan and JAN.fae, in Mazovia) are read into the intermediate tables. An outside reader
# (python3-dbf) finds the invoices in SET_NAGL and SET_POZ, and the program was started in the
# SET folder with the parameters file's name.
# Usage: vansales_read_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/vansales_steps.sh"

register_device_with_warehouse_2

# The device's invoices are the demo's Fa; its method is the device maker's WinSet.exe (the
# form's "Komunikacja:"), set here by the outside writer.
"$PY" - "$data" <<'PY' || e2e_fail "SETSLO does not hold the device"
import dbf
import sys
from vansales_tables import table
t = table(sys.argv[1], 'SETSLO', write=True)
(row,) = [r for r in t if not dbf.is_deleted(r)]
with row as r:
    r.doki = 'Fa '
    r.sposob_kom = 2
PY

start_in_register
wait_for "Van 1"
keys F8
wait_for "Chcesz odczytać dokumenty z urządzenia SET ?"
keys T
wait_for 'Brak pliku komunikacyjnego: "SET\winset.exe" !'
keys Enter
wait_gone "Brak pliku komunikacyjnego"

load_device 0 winset.exe
# What the van brings back: the program leaves the device's files in the SET folder.
mkdir -p "$work/cwd/SET/device.out"
line() { printf '"%s","240312","2402","%s","240326","G","","%s","","","","","0","","","0"\r\n' "$@"; }
{ line 12 1 10.50; line 12 2 20; } >"$work/cwd/SET/device.out/JAN.fan"
printf '"A1","2","5.25","1",""\r\n"A2","1","20","2",""\r\n' >"$work/cwd/SET/device.out/JAN.fae"
keys F8
wait_for "Chcesz odczytać dokumenty z urządzenia SET ?"
keys T
wait_for "Czy chcesz przeglądać raport ?"
keys N
wait_gone "Czy chcesz przeglądać raport ?"
leave_register

calls="$(cat "$work/cwd/SET/calls.txt")"
[ "$calls" = "$(printf 'winset.exe|/W|JAN.wew\nwinset.exe|/W|JAN.wew')" ] ||
  e2e_fail "the device program was given: $calls"
folder="$(find "$data" -maxdepth 1 -iname 'SET002' | head -n 1)"
"$PY" - "$folder" <<'PY' || e2e_fail "the intermediate tables do not hold the van's invoices"
import sys
from vansales_tables import rows
folder = sys.argv[1]
heads = [(r.dokument, r.numer.strip(), r.suma, r.status) for r in rows(folder, 'SET_NAGL')]
assert heads == [('Fa ', '1', 10.5, 1), ('Fa ', '2', 20, 1)], heads
items = [(r.fa.strip(), r.kod.strip(), r.ile, r.cena) for r in rows(folder, 'SET_POZ')]
assert items == [('1', 'A1', 2, 5.25), ('2', 'A2', 1, 20)], items
PY
echo "ok"
