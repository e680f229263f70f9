#!/usr/bin/env bash
# A collector's data into a purchase receipt (PZ), on a fresh demo folder: a C8000 with
# application 5 ("Zakup towaru", the first data layout) is added in the register; its data file
# holds A000005 by goods code at a new price 101.50 (a new lot), A000007 by barcode at the price
# of its first lot, T000009 without price (the price typed in the price choice: a new lot), and
# a damaged record of A000010 (its price no number). The damaged record refuses the whole file:
# its message, no document, the file kept and the record named in the copy report. With the
# record mended the file is read again: the purchase the application opens gets the four lines
# before its header; its supplier is
# the register's first, and it is saved. An outside reader (python3-dbf) finds the saved PZ's
# header and its three lines with their prices, quantities and VAT deduction kind, the stock of
# each goods item raised by its quantity in the lot of its price, and the data file gone.
# Usage: collectors_purchase_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"
source "$(dirname "$0")/collectors_e2e_lib.sh"

cwd="$work/cwd"
collector_loader DANE11_1.txt 'TOWAR:,A000005,101.50,2\r\nKOD:,5900000000077,84.72,1.5\r\nTOWAR:,T000009,0,3\r\nTOWAR:,A000010,abc,1\r\n'
before="$(stock_of A000005) $(stock_of A000007) $(stock_of T000009) $(stock_of A000010)"
[ "$before" = "(132.0, {112.06: 132.0}) (277.0, {84.72: 99.0, 92.02: 61.0, 115.4: 117.0}) (26.0, {83.65: 26.0}) (173.0, {68.24: 173.0})" ] ||
  e2e_fail "the demo stock is not as this script knows it: $before"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
collector_added "Zakup towaru" 4 # application 5
collector_download
wait_for "Magazyny"
keys Enter # warehouse 1
wait_for "z kolektora jest błędny:"
on_screen "wiersz 4 - cena lub ilość nie jest liczbą." || e2e_fail "the damaged line is not named"
keys Enter
wait_for "Wybór opcji"
[ "$(stock_of A000005) $(stock_of A000007) $(stock_of T000009) $(stock_of A000010)" = "$before" ] ||
  e2e_fail "a refused file moved stock"
[ -f "$cwd/KOLEKTOR/DANE11_1.txt" ] || e2e_fail "the refused data file is gone"
grep -q 'Wiersz 4 pliku pominie`ty (cena lub ilos`c` nie jest liczba`): TOWAR:,A000010,abc,1' \
  "$cwd/KOLEKTOR/KOLRAP1_1.TXT" || e2e_fail "the report does not name the damaged record"
# The record mended on the collector, the data read again.
printf 'TOWAR:,A000005,101.50,2\r\nKOD:,5900000000077,84.72,1.5\r\nTOWAR:,T000009,0,3\r\nTOWAR:,A000010,68.24,1\r\n' \
  >"$cwd/KOLEKTOR/device.out/DANE11_1.txt"
keys Escape
wait_for "Kolektory danych"
collector_download
wait_for "Magazyny"
keys Enter # warehouse 1
# T000009 has no collected price: the price typed in the price choice.
wait_for "Ceny towaru (kryterium/koszt)"
settled
keys Escape
type_text "80.00"
keys Enter
# The purchase's header: the first supplier of the register, the proposals, the supplier's
# invoice number.
purchase_first_supplier
# The fields as proposed up to the supplier's document number (its label shows when it is
# reached).
for ((i = 0; i < 10; i++)); do
  on_screen "Nr dok. obcego:" && break
  keys Enter
  sleep 0.3
done
wait_for "Nr dok. obcego:"
type_text "FZ 5/2026"
keys Enter
keys Enter # KSeF number
for ((i = 0; i < 100; i++)); do
  on_screen "RAZEM WARTOŚĆ" && break
  if on_screen "czytnika kodów kreskowych !"; then keys Enter; fi
  sleep 0.1
done
# The scanner's note may still stand over the lines when their sum is drawn: closed with Enter.
wait_past_notes 20 "T000009" "czytnika kodów kreskowych !"
wait_for "A000007"
collector_saved_and_left

[ "$(stock_of A000005)" = "(134.0, {112.06: 132.0, 101.5: 2.0})" ] || e2e_fail "A000005: $(stock_of A000005)"
[ "$(stock_of A000007)" = "(278.5, {84.72: 100.5, 92.02: 61.0, 115.4: 117.0})" ] ||
  e2e_fail "A000007: $(stock_of A000007)"
[ "$(stock_of T000009)" = "(29.0, {83.65: 26.0, 80.0: 3.0})" ] || e2e_fail "T000009: $(stock_of T000009)"
[ "$(stock_of A000010)" = "(174.0, {68.24: 174.0})" ] || e2e_fail "A000010: $(stock_of A000010)"

"$PY" - "$data" "$cwd/KOLEKTOR" <<'PY' || e2e_fail "the purchase's tables or files are not as expected"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, kol = sys.argv[1:3]
heads = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
heads.open()
pz = [r for r in heads if not dbf.is_deleted(r) and r.dokument.strip() == 'Pz']
assert pz, sorted(set(r.dokument.strip() for r in heads if not dbf.is_deleted(r)))
newest = max(pz, key=lambda r: r.odnosnik)
assert newest.nr_obcego.strip() == 'FZ 5/2026', newest.nr_obcego
items = dbf.Table(data + '/POZYCJE.dbf', codepage='cp852')
items.open()
got = sorted((r.material.strip(), round(r.cena, 2), r.ilosc, r.magazyn, r.odl_vat.strip())
             for r in items if not dbf.is_deleted(r) and r.odnosnik == newest.odnosnik)
assert got == [('A000005', 101.5, 2.0, 1, 'P'), ('A000007', 84.72, 1.5, 1, 'P'),
               ('A000010', 68.24, 1.0, 1, 'P'), ('T000009', 80.0, 3.0, 1, 'P')], got
# The loader received the data file; the file went with the saved purchase.
calls = open(kol + '/calls.txt').read().splitlines()
assert calls == ['FREAD.EXE|/KOLEKTOR|/RS|COM2|57600|/ODBIERZ|DANE11_1.txt'] * 2, calls
assert not os.path.exists(kol + '/DANE11_1.txt'), os.listdir(kol)
report = open(kol + '/KOLRAP1_1.TXT', encoding='cp852').read().splitlines()
assert sum('dodany do dokumentu' in l and 'nie dodany' not in l for l in report) == 4, report
assert not any('pominie`ty' in l for l in report), report
PY
echo "ok"
