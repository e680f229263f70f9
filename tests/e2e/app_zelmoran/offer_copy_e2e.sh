#!/usr/bin/env bash
# An offer of two lines turned into an invoice on a fresh demo folder: the offer is issued from
# the document register for AGRO15, then a new invoice for the same customer takes its lines
# with Alt+F9 (the offer kind, the period as proposed, the offer picked) and is saved. An
# outside reader (python3-dbf) then finds the invoice's items equal to the offer's (goods,
# quantities, prices) and the offer itself untouched.
# Usage: offer_copy_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# Alt with a function key reaches the program as xterm writes it.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
open_new_document_menu
keys O
settled
keys Enter
wait_for "Wystawianie oferty sprzedaży"
customer_agro15
to_items
add_line A000005 3
keys Down
settled
add_line T000001 5
wait_for "BRUTTO:        2 065.07"
# The offer kind has no print formats of its own: the first ones of the lists are taken.
SAVE_ANSWERS=("═Pierwszy format dokumentu═|Enter" "═Drugi format dokumentu═|Enter" "${SAVE_ANSWERS[@]}")
save_invoice
wait_for "OF 1/${E2E_NOW_MY}"

# The invoice for the same customer, its lines taken from the offer.
new_invoice_for_agro15
to_items
# The empty first line is left for the list (F9 there copies nothing onto a new line, Esc
# closes the line), then Alt+F9.
keys F9
settled
keys Escape
settled
for ((try = 0; try < 3; try++)); do
  keys M-F9
  settled
  on_screen "Wybierz dok. oferty" && break
done
wait_for "Wybierz dok. oferty"
keys Enter
wait_for "Wybierz okres"
keys C-w
wait_for "Wybierz dokument oferty - Of"
wait_for "OF 1/${E2E_NOW_MY}"
keys Enter
wait_for "Czy dokonać wyboru ?"
keys T
wait_for "BRUTTO:        2 065.07" 30
save_invoice
wait_for "FV 3/${E2E_NOW_MY}"

"$PY" - "$data" <<'PY' || e2e_fail "the invoice's items are not the offer's"
import sys
import os
NOW_MY, PREV_MY = os.environ['E2E_NOW_MY'], os.environ['E2E_PREV_MY']
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
n = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
live = [r for r in n if not dbf.is_deleted(r)]
offer = [r for r in live if r.dokument == 'Of ']
inv = [r for r in live if r.dokument == 'Fa ' and r.nr_dowodu.strip() == 'FV 3/' + NOW_MY]
assert len(offer) == 1 and len(inv) == 1, (len(offer), len(inv))
p = dbf.Table(sys.argv[1] + '/POZYCJE.dbf', codepage='cp852')
p.open()
def items(odn):
    return sorted((r.material.strip(), round(r.ilosc, 3), round(r.cena_sp, 2), round(r.wartosc_p, 2))
                  for r in p if not dbf.is_deleted(r) and r.odnosnik == odn and r.nr_poz.strip() != '0')
a, b = items(offer[0].odnosnik), items(inv[0].odnosnik)
assert a == b and len(a) == 2, (a, b)
assert round(inv[0].wartosc + inv[0].kw_podatku, 2) == 2065.07, (inv[0].wartosc, inv[0].kw_podatku)
PY

keys Escape
settled
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
echo "offer copy: OK"
