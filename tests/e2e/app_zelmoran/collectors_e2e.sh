#!/usr/bin/env bash
# The data collectors on a fresh demo folder: "Słowniki", "Kolektory danych" opens on an empty
# register and adds a C8000 named "Magazyn" (port 2, speed 57600, application 6 "Przyje`cie z
# cenami") through the device form. F8 opens its operations menu; "Odczyt danych z kolektora"
# runs the stand-in loader FREAD.EXE in KOLEKTOR (tests/devices/collectors/loader.py), which
# leaves a data file of four records: a goods code, a barcode, an unknown barcode (its message,
# no line) and a goods without price (the price typed: a new lot). The receipt (Pw) the application opens is saved. An outside reader
# (python3-dbf) finds the device's KOLE_URZ record and working folder, the receipt's three
# lines, the stock they booked, the loader's arguments, the report, and the data file gone.
# Then "Ładowanie plików (lookup)" opens the goods list with additional codes: a goods item is
# entered with Ins at a price, and the price changed with Enter; the reader finds its lines in
# the device's KOLE_TOW. F7 there sends lookup files 1 and 2 through the stand-in loader
# FLOAD.EXE (application 6's, proposed in the instructions); the reader finds its command lines
# and the two files it was sent, line by line as the goods tables give them: by barcode with
# the warehouse and price, by goods code with the warehouse, name and price.
# Usage: collectors_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

source "$(dirname "$0")/collectors_e2e_lib.sh"
cwd="$work/cwd"
collector_sender
collector_loader DANE11_1.txt 'TOWAR:,A000005,112.06,2\r\nKOD:,5900000000077,84.72,1.5\r\nKOD:,5999999999999,10.00,1\r\nTOWAR:,T000009,0,3\r\n'

before="$(stock_of A000005) $(stock_of A000007) $(stock_of T000009) $(stock_of A000010)"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
collector_added "Przyjęcie z cenami" 5 # application 6
collector_download
wait_for "Magazyny"
# The receipt the application opens: its lines come from the data file, into warehouse 1.
keys Enter
wait_for "Brak w systemie kodu kreskowego"
keys Enter
wait_for "Ceny towaru (kryterium/koszt)"
settled
keys Escape
type_text "80.00"
keys Enter
wait_for "Przyjęcie do magazynu"
for _ in 1 2 3; do keys Enter; sleep 0.3; done # kind, date, number
for ((i = 0; i < 100; i++)); do
  on_screen "RAZEM WARTOŚĆ" && break
  if on_screen "czytnika kodów kreskowych !"; then keys Enter; fi
  sleep 0.1
done
# The scanner's note may still stand over the lines when their sum is drawn: closed with Enter.
wait_past_notes 20 "T000009" "czytnika kodów kreskowych !"
wait_for "591.20"
keys C-w
finish_save "Wybór opcji"
# The goods list with additional codes: A000005 entered with Ins at 12.50, then its price
# changed to 7.25 with Enter.
settled
keys Home Down Enter
wait_for "z dodatkowymi kodami"
settled
if on_screen "Brak towarów dla kolektora !"; then keys Enter; fi
keys Insert
wait_for "Chcesz dodać nowy towar do bazy kolektora ?"
keys Enter
wait_for "Wprowadź nowy towar"
type_text "A000005"
keys Enter
settled
type_text "12.50"
keys C-w
wait_for "12.50"
settled
keys Enter
wait_for "Chcesz zmienić cenę dla pozycji?"
keys Enter
wait_for "Cena NETTO:"
type_text "7.25"
keys C-w
wait_for "7.25"
settled
keys F7
collector_lookup_sent 1
collector_lookup_sent 2
settled
keys Escape
settled
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
collector_left

[ "$before" = "(132.0, {112.06: 132.0}) (277.0, {84.72: 99.0, 92.02: 61.0, 115.4: 117.0}) (26.0, {83.65: 26.0}) (173.0, {68.24: 173.0})" ] ||
  e2e_fail "the demo stock is not as this script knows it: $before"
[ "$(stock_of A000005)" = "(134.0, {112.06: 134.0})" ] || e2e_fail "A000005: $(stock_of A000005)"
[ "$(stock_of A000007)" = "(278.5, {84.72: 100.5, 92.02: 61.0, 115.4: 117.0})" ] ||
  e2e_fail "A000007: $(stock_of A000007)"
[ "$(stock_of T000009)" = "(29.0, {83.65: 26.0, 80.0: 3.0})" ] || e2e_fail "T000009: $(stock_of T000009)"
[ "$(stock_of A000010)" = "(173.0, {68.24: 173.0})" ] || e2e_fail "A000010: $(stock_of A000010)"

"$PY" - "$cfg" "$data" "$cwd/KOLEKTOR" <<'PY' || e2e_fail "the collector's tables or files are not as expected"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
cfg, data, kol = sys.argv[1:4]
t = dbf.Table(data + '/KOLE_URZ.dbf', codepage='cp852')
t.open()
rows = [(r.zaklad, r.kodurz, r.kodslo, r.nazwa.strip(), r.komunik, r.transmisja, r.aplikacja, r.czy_brutto)
        for r in t if not dbf.is_deleted(r)]
assert rows == [('1', ' 1', ' 10  1', 'Magazyn', 2, 2, 6, False)], rows
# Its working folder with its goods table, inside the enterprise's folder.
assert any(n.upper() == 'KOLE_TOW.DBF' for n in os.listdir(data + '/KOLE1_1')), os.listdir(data)
# The saved receipt: its three lines at their prices.
heads = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
heads.open()
pw = [r for r in heads if not dbf.is_deleted(r) and r.dokument.strip() == 'Pw']
newest = max(pw, key=lambda r: r.odnosnik)
items = dbf.Table(data + '/POZYCJE.dbf', codepage='cp852')
items.open()
got = sorted((r.material.strip(), round(r.cena, 2), r.ilosc) for r in items
             if not dbf.is_deleted(r) and r.odnosnik == newest.odnosnik)
assert got == [('A000005', 112.06, 2.0), ('A000007', 84.72, 1.5), ('T000009', 80.0, 3.0)], got
# The loader ran in KOLEKTOR with its command line; the data file went with the saved receipt.
calls = open(kol + '/calls.txt').read().splitlines()
assert calls == ['FREAD.EXE|/KOLEKTOR|/RS|COM2|57600|/ODBIERZ|DANE11_1.txt',
                 'FLOAD.EXE|/KOLEKTOR|/RS|COM2|57600|/WYSLIJ|SLOW11_1.txt',
                 'FLOAD.EXE|/KOLEKTOR|/RS|COM2|57600|/WYSLIJ|SLOW21_1.txt'], calls
assert not os.path.exists(kol + '/DANE11_1.txt'), os.listdir(kol)
# The collector's goods table: A000005's main line at the price edited, and a line of each of
# its additional barcodes in warehouse 1.
cards = dbf.Table(data + '/STAN_MAG.dbf', codepage='cp852')
cards.open()
card = [r for r in cards if not dbf.is_deleted(r) and r.filt == '11' and r.material.strip() == 'A000005'
        and r.zaklad == '1' and r.magazyn == 1][0]
codes = dbf.Table(data + '/KODYKRES.dbf', codepage='cp852')
codes.open()
extra = sorted(r.kodpaskowy.strip()[:13] for r in codes if not dbf.is_deleted(r) and r.zaklad == '1'
               and r.material.strip() == 'A000005' and r.magazyn == 1)
names = {n.upper(): n for n in os.listdir(data + '/KOLE1_1')}
tow = dbf.Table(data + '/KOLE1_1/' + names['KOLE_TOW.DBF'], codepage='cp852')
tow.open()
lines = sorted((r.zaklad, r.material.strip(), r.kod.strip(), r.nazwa.strip(), r.magazyn, round(r.cena, 2))
               for r in tow if not dbf.is_deleted(r))
want = sorted([('1', 'A000005', card.kodpaskowy.strip(), card.nazwa_mat.strip(), 1, 7.25)] +
              [('1', 'A000005', k, card.nazwa_mat.strip(), 1, 0.0) for k in extra])
assert lines == want, (lines, want)
# The lookup files the loader was sent, in the data code page as the goods tables hold the
# names: file 1 by barcode (the main barcode at the list's price, the additional ones at 0), file
# 2 by goods code, then barcode; each line ends with CR LF.
def cp(text, width):
    return text.ljust(width)[:width].encode('cp852')
def money(price):
    return ('%13.2f' % price).encode('ascii')
rows = sorted([(card.kodpaskowy.strip(), 7.25)] + [(k, 0.0) for k in extra])
name = cp(card.nazwa_mat.strip(), 40)
lookup1 = b''.join(b'Kod:,' + cp(k, 13) + b',' + cp('A000005', 13) + b',' + b'  1' + b',' +
                   money(p) + b'\r\n' for k, p in rows if k)
lookup2 = b''.join(b'Towar:,' + cp('A000005', 13) + b',' + b'  1' + b',' + name + b',' +
                   money(p) + b'\r\n' for k, p in rows)
sent1 = open(kol + '/device.in/SLOW11_1.txt', 'rb').read()
sent2 = open(kol + '/device.in/SLOW21_1.txt', 'rb').read()
assert sent1 == lookup1, (sent1, lookup1)
assert sent2 == lookup2, (sent2, lookup2)
assert all(len(l) == 50 for l in sent1.split(b'\r\n')[:-1]), sent1
assert all(len(l) == 79 for l in sent2.split(b'\r\n')[:-1]), sent2
report = open(kol + '/KOLRAP1_1.TXT', encoding='cp852').read().splitlines()
assert any('brak skrotu towaru' in l and '5999999999999' in l for l in report), report
PY
echo "ok"
