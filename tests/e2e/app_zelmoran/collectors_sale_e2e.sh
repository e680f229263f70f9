#!/usr/bin/env bash
# A collector's sales data into an invoice, on a fresh demo folder: a C8000 with application 4
# ("Sprzedaż-kody") is added in the register; its plain goods list gets A000005 with Ins (the
# line carries the card's warehouse). "Odczyt danych z kolektora" runs the stand-in loader,
# which leaves a data file of two code lines: A000005's barcode twice, 2 and 1.5 (two lines,
# not summed). The sales document the application opens shows those lines after its header
# (the first customer of the register) and is saved. An outside reader (python3-dbf) finds the
# invoice's two lines with their quantities, the stock of A000005 lower by 3.5 on its card and
# its lot, and the data file gone with the save.
# Usage: collectors_sale_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
sales_answers=("${SAVE_ANSWERS[@]}")
source "$(dirname "$0")/warehouse_e2e_lib.sh"
SAVE_ANSWERS=("${sales_answers[@]}") # a sale's save, not a warehouse document's
source "$(dirname "$0")/collectors_e2e_lib.sh"

cwd="$work/cwd"
barcode="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
print([r.kodpaskowy.strip() for r in t if not dbf.is_deleted(r) and r.filt == '11'
       and r.material.strip() == 'A000005' and r.magazyn == 1][0])
PY
)"
[ -n "$barcode" ] || e2e_fail "A000005 has no barcode in the demo"
collector_loader DANE11_1.txt "KOD:,$barcode,2\r\nKOD:,$barcode,1.5\r\n"
before="$(stock_of A000005)"
[ "$before" = "(132.0, {112.06: 132.0})" ] || e2e_fail "the demo stock is not as this script knows it: $before"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
collector_added "Sprzedaż-kody" 3 # application 4
# The operations menu: "Ładowanie plików (lookup)", A000005 entered in the plain goods list.
keys F8
wait_for "Wybór opcji"
keys Home Down Enter
wait_for "Lista towarów przesyłanych do kolektora"
settled
if on_screen "Brak towarów dla kolektora !"; then keys Enter; fi
keys Insert
wait_for "Chcesz dodać nowy towar do bazy kolektora ?"
keys Enter
wait_for "Wprowadź nowy towar"
type_text "A000005"
keys C-w
wait_for "$barcode"
settled
keys Escape
settled
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
# "Odczyt danych z kolektora".
collector_read_data
# The invoice's header: the register's customer AGRO15, the rest as proposed.
wait_for "NOWY"
customer_agro15
invoice_fields_to_discount_question "3/${E2E_NOW_MY}"
keys N
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
# The collected lines come before the item editor opens.
wait_for "Struktura stawkowa"
wait_for "A000005"
settled
# The collector's list carries no price: each line gets 150.00 typed in its price column (the
# fifth to the right on the first line; the price given, the cursor stands on the discount, the
# last column, and goes down to the second line there), the discount as proposed.
keys Home
for line in 1 2; do
  settled
  if [ "$line" = 1 ]; then keys Right Right Right Right Right; else keys Down Left Left; fi
  type_text "150.00"
  sleep 0.4 # a digit typed in the item list waits for a scanner burst
  keys Enter
  wait_for "% bon."
  keys Enter
done
wait_for "NETTO:          525.00"
# Saved from the end menu (a first Esc may only leave the line's last column).
for ((i = 0; i < 3; i++)); do
  keys Escape
  settled
  on_screen "ZAPISANIE DANYCH" && break
done
wait_for "ZAPISANIE DANYCH"
keys Up Up
keys Enter
finish_save "Wybór opcji"
collector_left

[ "$(stock_of A000005)" = "(128.5, {112.06: 128.5})" ] || e2e_fail "A000005: $(stock_of A000005)"
"$PY" - "$data" "$cwd/KOLEKTOR" <<'PY' || e2e_fail "the sale's tables or files are not as expected"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, kol = sys.argv[1:3]
heads = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
heads.open()
fa = max((r for r in heads if not dbf.is_deleted(r) and r.dokument.strip() == 'Fa'),
         key=lambda r: r.odnosnik)
assert fa.skrot.strip() == 'AGRO15', fa.skrot
items = dbf.Table(data + '/POZYCJE.dbf', codepage='cp852')
items.open()
got = sorted((r.material.strip(), r.magazyn, r.ilosc, round(r.cena_sp, 2), round(r.wartosc_p, 2))
             for r in items if not dbf.is_deleted(r) and r.odnosnik == fa.odnosnik)
assert got == [('A000005', 1, 1.5, 150.0, 225.0), ('A000005', 1, 2.0, 150.0, 300.0)], got
# The loader received the data file; the file went with the saved invoice.
calls = open(kol + '/calls.txt').read().splitlines()
assert calls == ['FREAD.EXE|/KOLEKTOR|/RS|COM2|57600|/ODBIERZ|DANE11_1.txt'], calls
assert not os.path.exists(kol + '/DANE11_1.txt'), os.listdir(kol)
PY
echo "ok"
