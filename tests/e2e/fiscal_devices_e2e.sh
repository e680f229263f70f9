#!/usr/bin/env bash
# The cash registers of a branch in the device register ("Konfiguracja urządzeń fiskalnych") on
# a fresh demo folder: a DATECS register on its own screen, a Posnet register on the Posnet
# screen (a Neo on a LAN link) and a Novitus register for the direct link program. An outside
# reader (python3-dbf) then finds the three registers in FISK_URZ with the codes, models and
# links their screens stored, and the Novitus colon substitute. The dictionary names the link
# programs of the families whose program is known by name, and reading the DATECS register's
# sales without its program in FISK names the file looked for.
# Usage: fiscal_devices_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# The suite's dictionary of device kinds comes with the folder: the fiscal printer and every
# cash-register family, each once.
slo="$(find "$data" -maxdepth 1 -iname 'FISK_SLO.dbf' | head -n 1)"
[ -n "$slo" ] || e2e_fail "no FISK_SLO in the demo folder"
"$PY" - "$slo" <<'PY' || e2e_fail "the demo folder lacks the device kinds"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open()
kinds = sorted(r.kodslo.strip().replace(' ', '') for r in t if not dbf.is_deleted(r))
assert kinds == ['11', '21', '22', '23', '24', '25', '26', '27', '28'], kinds
links = {r.kodslo.strip().replace(' ', ''): r.komunik.strip() for r in t if not dbf.is_deleted(r)}
assert (links['26'], links['27'], links['28']) == ('datecs.exe', 'posnnew.exe', 'WAITNOVI.exe'), links
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home Down Down Down
keys Enter
wait_for "Konfiguracja urządzeń fiskalnych"
keys Home Down Down Down Down Down Down Down
keys Enter

# A DATECS register: its own rows, the fifth type proposed.
wait_for "Czy dopisać nowe urządzenie ?"
keys T
# The kinds of the folder's dictionary: DATECS, POSNET and NOVITUS are the 7th, 8th and 9th.
wait_for "SYSTEM 600/ALFA"
keys Down Down Down Down Down Down
wait_for "DATECS"
keys Enter
wait_for "Parametry DATECS"
wait_for "Typ kasy:"
on_screen "MP54 MP5XX" || e2e_fail "the DATECS type is not proposed"
type_text "Kasa D"
keys C-w
wait_for "Kasa D"

# A Posnet register: a Neo (later models) on a LAN link.
keys IC
wait_for "Czy dopisać nowe urządzenie ?"
keys T
wait_for "SYSTEM 600/ALFA"
keys Down Down Down Down Down Down Down
wait_for "POSNET"
keys Enter
wait_for "Parametry POSNET"
type_text "Kasa P"
keys Enter
wait_for "Perfekt"
# Right three times reaches the Combo, the first of the later models: the form gains the name
# lengths, the timeout and the link and goes on to the PLU count; back up, the next is the Neo.
keys Right Right Right
wait_for "Combo"
keys Up Right
wait_for "Neo   "
# Down to the communication: PLU, characters, colon, name lengths and the timeout passed.
for _ in 1 2 3 4 5 6 7; do keys Down; sleep 0.1; done
keys Right
wait_for "IP kasy:"
type_text "10.0.0.5"
keys Enter
type_text "9100"
keys C-w
wait_for "Kasa P"

# A Novitus register for the direct link program, its colon substitute "/".
keys IC
wait_for "Czy dopisać nowe urządzenie ?"
keys T
wait_for "SYSTEM 600/ALFA"
keys Down Down Down Down Down Down Down Down
wait_for "NOVITUS"
keys Enter
wait_for "Chcesz wybrać komunikację przez program rezydentny ?"
keys N
wait_for "komunikacja bezpośrednia"
type_text "Kasa N"
for _ in 1 2 3 4 5; do keys Down; sleep 0.1; done
type_text "/"
keys C-w
wait_for "Kasa N"
keys Escape
wait_gone "Zdefiniowane urządzenia"

# "Odbiór sprzedaży z kasy" (six rows below the configuration) on the DATECS register: its link
# program is not in FISK, and the message says which file was looked for.
for _ in 1 2 3 4 5 6; do keys Down; sleep 0.1; done
keys Enter
wait_for "Kasa D"
keys Enter
wait_for "Czy chcesz kontynuować operację ?"
keys Enter
wait_for "Nie znaleziono programu komunikacyjnego !"
wait_for 'Szukano pliku: FISK\DATECS.EXE'
keys Enter
wait_gone "Nie znaleziono programu komunikacyjnego !"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" <<'PY' || e2e_fail "the tables do not hold the registers"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/FISK_URZ.dbf', codepage='cp852')
t.open()
urz = [r for r in t if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1']
got = [(r.kodurz, r.kodslo, r.opis.strip(), r.eprom.strip()) for r in urz]
assert got == [('  1', '  2  6', 'Kasa D', '4'), ('  2', '  2  7', 'Kasa P', 'neo'),
               ('  3', '  2  8', 'Kasa N', 'frg2')], got
p, n = urz[1], urz[2]
assert (p.portszuf, p.naglowek.strip(), p.stopka.strip(), p.timeout) == \
    (2, '10.0.0.5', '9100', 5000), (p.portszuf, p.naglowek, p.stopka, p.timeout)
assert (p.ret, p.rodz_wybie, p.szuflady) == (2, ':', 1), (p.ret, p.rodz_wybie, p.szuflady)
assert (n.ret, n.rodz_wybie, n.szybkosct) == (1, '/', ' 57600'), (n.ret, n.rodz_wybie, n.szybkosct)
PY
echo "ok"
