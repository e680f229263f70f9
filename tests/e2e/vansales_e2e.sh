#!/usr/bin/env bash
# The van-sales device register ("Urządzenia SET") on a fresh demo folder: a device added
# through its form and given warehouse 2, which makes its device warehouse folder with the
# intermediate tables; then, with its invoice kind set, a load (goods, customers, parameters,
# through a stand-in transfer program) and a read of the files a device left in the SET folder
# (test mode, no transfer program): two invoices and one invoice whose header line the device
# cut. An outside reader (python3-dbf) then finds the device in SETSLO, the two whole
# invoices waiting in SET_NAGL with their items, the cut one nowhere, and the report saying so.
# Usage: vansales_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/vansales_steps.sh"

register_device_with_warehouse_2

"$PY" - "$data" <<'PY' || e2e_fail "SETSLO does not hold the device"
import sys
import dbf
from vansales_tables import table
t = table(sys.argv[1], 'SETSLO', write=True)
rows = [r for r in t if not dbf.is_deleted(r)]
got = [(r.zaklad, r.nazwa.strip(), r.uzytkownik.strip(), r.magazyn, r.sposob_kom, r.max_tow)
       for r in rows]
assert got == [('1', 'Van 1', 'JAN', '  2', 1, 100)], got
# The device's document kinds (set on a screen of their own): invoices are the demo's Fa.
with rows[0] as r:
    r.doki = 'Fa '
PY
for t in SET_NAGL SET_POZ SET_KONT; do
  [ -n "$(find "$folder" -maxdepth 1 -iname "$t.dbf")" ] || e2e_fail "no $t in $folder"
done

# The load: goods of warehouse 2, the (empty) customer list and the parameters, through a
# stand-in transfer program in the SET folder that keeps what it was given.
start_in_register
load_device 0
wait_for "Van 1"
leave_register
[ "$(cat "$work/cwd/SET/calls.txt")" = "set126.exe|JAN|/Z" ] ||
  e2e_fail "the transfer program was given: $(cat "$work/cwd/SET/calls.txt" 2>/dev/null)"
"$PY" - "$work/cwd/SET/loaded" "$folder" <<'PY' || e2e_fail "the load files are not as the device takes them"
import os, sys
loaded, folder = sys.argv[1], sys.argv[2]
tow = open(os.path.join(loaded, 'JAN.tow'), 'rb').read().split(b'\r\n')
assert tow[-1] == b'' and len(tow) - 1 == 44, len(tow)
fields = tow[0].split(b',')
assert len(fields) == 10 and all(f[:1] == b'"' and f[-1:] == b'"' for f in fields), tow[0]
assert fields[9].strip(b'"') in (b'23', b'8', b'ZW'), fields[9]
assert open(os.path.join(loaded, 'JAN.kon'), 'rb').read() == b''
wew = open(os.path.join(loaded, 'JAN.wew'), 'rb').read().split(b'\r\n')
assert wew[0] == b'Faktura=0003' and wew[4] == b'Nazwa1=Centrala', wew[:5]
assert wew[5].startswith(b'Adres1=60-101 Pozna'), wew[5]
assert len(wew) - 1 == 21, len(wew)
names = {n.lower() for n in os.listdir(folder)}
assert {'jan.tow', 'jan.kon', 'jan.wew'} <= names, names
PY

# What the device left in the SET folder; test mode runs no transfer program.
touch "$work/cwd/DEBUG"
line() { printf '"%s","240312","2402","%s","240326","G","","%s","","","","","0","","","0"\r\n' "$@"; }
{ line 12 1 10.50; line 12 2 20; line 12 3 5 | head -c 30; } >"$work/cwd/SET/JAN.fan"
printf '"A1","2","5.25","1",""\r\n"A2","1","20","2",""\r\n' >"$work/cwd/SET/JAN.fae"

start_in_register
wait_for "Van 1"
keys F8
wait_for "Chcesz odczytać dokumenty z urządzenia SET ?"
keys T
wait_for "Czy chcesz przeglądać raport ?"
keys N
wait_gone "Czy chcesz przeglądać raport ?"
leave_register

"$PY" - "$folder" <<'PY' || e2e_fail "the intermediate tables do not hold the invoices"
import os, sys
from vansales_tables import named, rows
folder = sys.argv[1]
heads = [(r.dokument, r.numer.strip(), r.suma, r.status) for r in rows(folder, 'SET_NAGL')]
assert heads == [('Fa ', '1', 10.5, 1), ('Fa ', '2', 20, 1)], heads
items = [(r.dokument, r.fa.strip(), r.kod.strip(), r.ile, r.cena) for r in rows(folder, 'SET_POZ')]
assert items == [('Fa ', '1', 'A1', 2, 5.25), ('Fa ', '2', 'A2', 1, 20)], items
names = {n.lower() for n in os.listdir(folder)}
assert 'jan.!an' in names and 'jan.~ae' in names, names
report = open(named(folder, 'rapimp.txt'), 'rb').read()
assert len(report) % 80 == 0, len(report)
assert 'Linia niepe'.encode() in report, report
PY
echo "ok"
