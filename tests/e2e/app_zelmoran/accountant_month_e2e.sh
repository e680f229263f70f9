#!/usr/bin/env bash
# What an accountant meets in the sales documents at a month's end, on a fresh demo folder, from
# the menus ("Wprowadzanie", "Przegląd i edycja dokumentów"): the demo's value correction opened
# with Enter is refused as a correction (it was never printed on a fiscal printer); a new invoice
# paid in cash (the form taken from the list with F8, shown in Polish letters) saved without a
# payment keeps no payment date in its header, and its settlement owes it whole; a discount
# correction of it, Enter on its closed columns leading to the price, takes the price typed as a
# price. An outside reader (python3-dbf) then finds the invoice's header, settlement and
# payments, and the correction's line.
# Usage: accountant_month_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
wait_for "KV 1/${E2E_NOW_MY}"

# The demo's value correction, the register's third row: refused for what it is.
keys Down Down
settled
keys Enter
wait_for "Czy dokonać edycji dokumentu ?"
keys T
wait_for 'korekty ("Kv") nie edytuje się w przeglądzie dokumentów.'
on_screen "fiskalnej" && e2e_fail "a value correction told printed on the fiscal printer"
keys Enter
wait_gone 'korekty ("Kv")'

# A new invoice of two T000001 for AGRO15.
new_invoice_from_register
keys Enter
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"
settled
add_line T000001 2 "500.80"
to_save_choice
keys Enter
# Its additional data: the payment form from the list, cash, in Polish letters.
wait_for "═Dane dodatkowe═"
settled
keys F8
wait_for "Przelew"
settled
keys Enter
wait_for "Forma płatności: Gotówka"
on_screen 'Goto`wka' && e2e_fail "the payment form shown in the backtick notation"
# The rest as proposed; no payment now.
finish_save
wait_for "FV 3/${E2E_NOW_MY}"

# A discount correction of it (the register stands on it): from the line's first column, Enter
# passes the closed columns to the price, and the price typed is the line's new price.
keys IC
wait_for "Czy dodać nowy dokument ?"
keys T
wait_for "Korekta sp. - rabat/skonto"
keys Down Down Down Down Down
keys Enter
wait_for "Korekta - obniżenie cen"
to_items
keys Enter
settled
keys Enter
wait_for "Korekta wartościowa - wolno zmieniać jedynie pola Cena i Bonifikata !"
keys Enter
wait_gone "Korekta wartościowa - wolno zmieniać"
settled
type_text "240"
sleep 0.4 # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "480.00"
on_screen "Korekta dotyczy obniżki cen." && e2e_fail "the price typed was taken as a discount"
save_invoice
wait_for "KV 2/${E2E_NOW_MY}"
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

outside_reader "$data" <<'PY' || e2e_fail "the tables do not hold what the month-end met"
import os, sys
from dbf_tables import live_rows
NOW_MY = os.environ['E2E_NOW_MY']
data = sys.argv[1]

def table(name):
    return live_rows(data, name)

def number(r):
    return r.nr_dowodu.replace(' ', '')

heads = table('NAGLOWEK')
fv = [r for r in heads if number(r) == 'FV3/' + NOW_MY]
assert len(fv) == 1, [number(r) for r in heads]
h = fv[0]
# Cash, in Polish letters; saved unpaid: no payment date, the settlement owes the whole gross
# (2 x 250.40 = 500.80 net, 8 % VAT 40.06), no payment of it.
assert h.forma_plat.strip() == 'Gotówka', repr(h.forma_plat)
assert not h.data_zapl, h.data_zapl
gross = round(h.wartosc + h.kw_podatku, 2)
assert gross == 540.86, gross
owed = [r for r in table('ROZRACH') if r.dokument == h.dokument and number(r) == number(h)]
assert len(owed) == 1 and round(owed[0].do_zaplaty, 2) == gross, [(r.do_zaplaty) for r in owed]
paid = [r for r in table('PLATNOSC') if r.dokument == h.dokument and number(r) == number(h)]
assert not paid, [(r.kwota, r.data_zapl) for r in paid]

# The correction: the new price 240.00 on its line, no discount; its value lowered by
# 2 x 10.40 = 20.80 net.
kv = [r for r in heads if number(r) == 'KV2/' + NOW_MY]
assert len(kv) == 1, [number(r) for r in heads]
k = kv[0]
lines = [(r.material.strip(), r.ilosc, round(r.cena_sp, 2), round(r.bon_proc, 2))
         for r in table('POZYCJE') if r.odnosnik == k.odnosnik]
assert lines == [('T000001', 2, 240.00, 0.00)], lines
assert round(k.wartosc, 2) == -20.80, k.wartosc
assert not k.data_zapl, k.data_zapl
PY
echo "ok"
