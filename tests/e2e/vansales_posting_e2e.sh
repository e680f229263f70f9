#!/usr/bin/env bash
# The review and posting of a van-sales device's documents on a fresh demo folder: a device
# added with warehouse 2; its kinds (invoices Fa, returns Fk, orders Zm) given the numbering
# template of its version through the device form; documents waiting in its tables as a read
# leaves them (two invoices, a return against the first, an order, and an invoice of goods the
# warehouse lacks); the review (F6) shows them and Ctrl+Enter posts them, each document's
# customer confirmed in its dialog. An outside reader
# (python3-dbf) then finds the four documents in NAGLOWEK and POZYCJE with their values, the
# stock of warehouse 2 lower by what was invoiced and the return back in the invoice's lot,
# the order without a stock change, each posted device document with status 3, the refused
# one with status 2 and its error code, and the run report rap2sys.txt saying so; then the
# device's customer list (F2) given a customer by its short name and then more in bulk through
# the selection generator (marked in its list, one of them twice, kept once), which the next
# load writes into the device's customer file.
# Usage: vansales_posting_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/vansales_steps.sh"

register_device_with_warehouse_2


# The device's kinds, and the documents a read of the device left in its tables.
"$PY" - "$data" "$folder" <<'PY' || e2e_fail "the device's documents could not be prepared"
import datetime, sys
from vansales_tables import table
data, folder = sys.argv[1], sys.argv[2]
setslo = table(data, 'SETSLO', write=True)
for r in setslo:
    with r as rec:
        rec.doki = 'Fa Ru Fk Fk ' + ' ' * 15 + 'Zm '
day = datetime.date(2024, 3, 12)
heads = table(folder, 'SET_NAGL', write=True)
lines = table(folder, 'SET_POZ', write=True)
def document(dokument, numer, rodz_dok, suma, items, **more):
    heads.append(dict(dokument=dokument, numer=numer, rodz_dok=rodz_dok, datas=day,
                      termin=day, platnosc='G', kontrahent='     1', skrkontr='HURT1',
                      suma=suma, status=1, blad=0, **more))
    for kod, ile, cena in items:
        lines.append(dict(kod=kod, ile=ile, cena=cena, rabat=0, dokument=dokument, fa=numer))
document('Fa ', '0012', 1, 24.60, [('A000004', 2, 10.00)])
document('Fa ', '0013', 1, 64.80, [('T000016', 3, 20.00)])
document('Fk ', '0001', 3, -12.30, [('A000004', -1, 10.00)], pierw_nr='0012', pierw_data=day)
document('Zm ', '0003', 10, 43.20, [('T000024', 5, 8.00)])
document('Fa ', '0014', 1, 12.30, [('NIEMA', 1, 10.00)])
PY
# The index files of the device's tables, as a read builds them, are rebuilt by the review.
find "$folder" -maxdepth 1 \( -iname 'SET_NAGL.cdx' -o -iname 'SET_POZ.cdx' \) -delete

start_in_register
wait_for "Van 1"
# The device saved again: its kinds take the template of its version.
keys F4
wait_for "Czy zmienić dane urządzenia ?"
keys T
wait_for "Ctrl_W/Esc-Wyjście"
keys C-w
wait_for "Wybierz szablon numeru dokumentów SETa:"
wait_for "****/V1/!!!!"
keys Enter
wait_gone "Wybierz szablon numeru dokumentów SETa:"
# The device's kinds here are the office's own: their numbering changes for the whole branch,
# which is said and asked.
wait_for "Zmienić szablon numeru tych dokumentów ?"
keys T
wait_gone "Zmienić szablon numeru tych dokumentów ?"
wait_for "Van 1"
# The review and the posting.
keys F6
wait_for "Dokumenty przesłane z SETa"
wait_for "0014"
keys C-j
wait_for "Czy przesłać wybrane dokumenty do baz Vorny ?"
keys T
# The device wrote its customer's number as python-dbf stores it (left-aligned), which is no
# number of the register: each document asks for its customer, given by short name.
for n in 0012 0013 0001 0003 0014; do
  wait_for "nr: \"$n\""
  wait_for "Skrót kontrahenta: HURT1"
  keys Enter
done
wait_for "Czy chcesz przeglądać raport ?"
keys N
wait_gone "Czy chcesz przeglądać raport ?"
wait_for "Przesłany"
# The error's column, the last one.
keys End
wait_for "Błąd w pozycji dokumentu."
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
wait_gone "Dokumenty przesłane z SETa"
# The device's customer list (F2): empty, then one customer added by its short name.
wait_for "Van 1"
keys F2
wait_for "Brak kontrahentów dla SETa !"
keys Enter
wait_for "Lista kontrahentów przesyłanych do SETa"
keys IC
wait_for "Wprowadź kontrahenta"
type_text "KRAM2"
keys Enter
wait_gone "Wprowadź kontrahenta"
wait_for "KRAM2"
# Then the bulk addition (Ctrl+Ins) through the selection generator: in its list (F6) in the
# order of short names the first two customers marked, and the run (F10); then again with the
# first and the third marked, the first being on the device's list already.
bulk_addition() {
  keys C-IC
  wait_for "F6-Lista i zaznaczanie"
  wait_for "Porządek: Skrótu"
  keys F6
  wait_for "Oznacz/Odznacz"
  wait_for "AGRO18"
  keys "$@"
  keys Enter
  wait_gone "Oznacz/Odznacz"
  keys F10
  # The generator's screen comes back after the run: Esc leaves it.
  leave_generator
  wait_gone "F6-Lista i zaznaczanie"
}
bulk_addition + +
wait_for "AGRO16"
bulk_addition + Down +
wait_for "AGRO18"
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
wait_gone "Lista kontrahentów przesyłanych do SETa"
# The next load carries the customer to the device (a stand-in transfer program keeps the files).
load_device 4
leave_register

"$PY" - "$data" "$folder" <<'PY' || e2e_fail "the posted documents are not as the device recorded them"
import sys
from vansales_tables import named, rows
data, folder = sys.argv[1], sys.argv[2]
heads = [r for r in rows(data, 'NAGLOWEK') if r.nr_dowodu.strip().endswith('/V1/2024')]
got = [(r.dokument, r.nr_dowodu.strip(), round(r.wartosc, 2), round(r.kw_podatku, 2), r.czy_nic)
       for r in heads]
assert got == [('Fa ', '12/V1/2024', 20.0, 4.6, False), ('Fa ', '13/V1/2024', 60.0, 4.8, False),
               ('Fk ', '1/V1/2024', -10.0, -2.3, False), ('Zm ', '3/V1/2024', 40.0, 3.2, True)], got
refs = {r.odnosnik: r.dokument + r.numer.strip() for r in heads}
items = sorted((refs[r.odnosnik], r.material.strip(), r.ilosc, r.il_analit, r.cena)
               for r in rows(data, 'POZYCJE') if r.odnosnik in refs)
assert items == [('Fa 12', 'A000004', 2, 2, 161.92), ('Fa 13', 'T000016', 3, 3, 244.76),
                 ('Fk 1', 'A000004', 1, 1, 161.92), ('Zm 3', 'T000024', 5, 0, 0)], items
stock = {(r.filt, r.material.strip()): r.ilosc for r in rows(data, 'STAN_MAG')
         if r.magazyn == 2 and r.material.strip() in ('A000004', 'T000016', 'T000024')}
assert stock == {('11', 'A000004'): 31, ('0 ', 'A000004'): 31, ('11', 'T000016'): 27,
                 ('0 ', 'T000016'): 27, ('11', 'T000024'): 190, ('0 ', 'T000024'): 190}, stock
device = [(r.dokument, r.numer, r.status, r.blad) for r in rows(folder, 'SET_NAGL')]
assert device == [('Fa ', '0012', 3, 0), ('Fa ', '0013', 3, 0), ('Fk ', '0001', 3, 0),
                  ('Zm ', '0003', 3, 0), ('Fa ', '0014', 2, 10)], device
codes = [(r.kod.strip(), r.blad) for r in rows(folder, 'SET_POZ')]
assert codes[-1] == ('NIEMA', 1), codes
report = open(named(folder, 'rap2sys.txt'), 'rb').read()
assert len(report) % 80 == 0 and report.count(b'\r\n') == len(report) // 80, len(report)
text = report.decode('cp852')
assert text.count('Przesłany poprawnie') == 4, text
assert 'Błąd w pozycji dokumentu.' in text, text
assert 'Dokument: "Fa " nr: 0014' in text, text
customers = [(r.kod, r.skrot.strip()) for r in rows(folder, 'SET_KONT')]
assert customers == [('       2', 'KRAM2'), ('      15', 'AGRO15'), ('      16', 'AGRO16'),
                     ('      18', 'AGRO18')], customers
PY
"$PY" - "$work/cwd/SET/loaded/JAN.kon" <<'PY' || e2e_fail "the customer file does not carry the customers"
import sys
text = open(sys.argv[1], 'rb').read()
assert text.endswith(b'\r\n') and text.count(b'\r\n') == 4, text
lines = [l[1:-1].split(b'","') for l in text.split(b'\r\n')[:-1]]
assert all(len(f) == 12 for f in lines), lines
assert sorted(f[0] for f in lines) == [b'15', b'16', b'18', b'2'], lines
fields = [f for f in lines if f[0] == b'2'][0]
assert fields[1] == b'Kram Sp. z o.o. nr 2', fields
assert fields[4] == b'31-000' and fields[5] == 'Kraków'.encode('cp852'), fields
PY
echo "ok"
