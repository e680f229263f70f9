#!/usr/bin/env bash
# The follow-up order of what an invoice left unrealised, on a fresh demo folder: a customer order
# of AGRO15 for 3 of A000005 and 2 of A000007 saved with its reservations and approved (F2); a new
# invoice takes its lines with Alt+F7, the first line lowered to 1, and is saved; the question
# "Utworzyć zamówienie ?" answered yes opens a new order holding the rest, 2 of A000005; its
# header left with Esc asks whether to give the rest up, and "Nie" brings it back; the order is
# drawn with no empty line below it and saved with its reservation. An outside reader (python3-dbf)
# then finds the first order realised and the follow-up order not realised, with no realisation date
# and no delivery date (the invoice's dates stay with the invoice), its one line of 2 of A000005 at
# the invoice line's price, its reservation record and the goods card holding those 2.
# Usage: order_follow_up_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

start_agro15_order
add_line A000005 3
keys Down
add_line A000007 2
# Both lines reserved as the save proposes them, the order approved for realisation.
save_approved_first_order

# Alt with a function key reaches the program as xterm writes it.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
invoice_from_order "ZM 1/${E2E_NOW_MY}" "BRUTTO:        1 072.24"
# The first line (3 of A000005) lowered to 1: its goods code kept, the quantity typed, the
# price and discount as they stand.
lower_copied_line 1
save_lowered_invoice "BRUTTO:          596.97"
keys T
wait_gone "Utworzyć zamówienie ?"
# The follow-up order's header left with Esc ("Czy anulować dane ?" "Tak"): the program asks
# before it gives the rest up (the first order is realised already); "Nie" brings the header back
# with its line.
wait_for "Wystawianie zamówienia"
settled
keys Escape
wait_for "Czy anulować dane ?"
keys T
wait_for "Czy zrezygnować z zamówienia pozostałych ilości ?"
keys N
wait_gone "Czy zrezygnować z zamówienia pozostałych ilości ?"
# The follow-up order's header as proposed, its line the rest of the first order's line.
wait_for "Wystawianie zamówienia"
to_items
wait_for "BRUTTO:          475.27"
settled
# The order opens on the lines it was given, drawn without a key, and with no empty line of
# its own below them: the first Esc goes to the end menu.
screen_line "  1│ A000005" | grep -q "2.000" || e2e_fail "the order's line is not drawn: $(screen)"
! on_screen "  2│" || e2e_fail "the order opened an empty line: $(screen)"
# The follow-up order is weighed against the customer's credit limit on its save.
save_rest_order_to_the_end "Zamówienie nie dopuszczone do realizacji !|Enter|!"

outside_reader "$data" <<'PY' || e2e_fail "the follow-up order is not as the invoice left it"
import os
import sys
from dbf_tables import live_rows
data = sys.argv[1]
NOW_MY = os.environ['E2E_NOW_MY']
def rows(name):
    return live_rows(data, name)
k = [r.kontrahent for r in rows('KONTRAHE') if r.skrot.strip() == 'AGRO15'][0]
orders = {r.nr_dowodu.strip(): r for r in rows('NAGLOWEK')
          if r.dokument.strip() == 'Zm' and r.kontrahent == k}
assert sorted(orders) == ['ZM 1/' + NOW_MY, 'ZM 2/' + NOW_MY], sorted(orders)
first, follow = orders['ZM 1/' + NOW_MY], orders['ZM 2/' + NOW_MY]
assert int(first.status) == 3, first.status
# weighed against the customer's credit limit on its save, and admitted under it
assert int(follow.status or 0) == 2, follow.status
# An order not yet realised has no realisation date, and an order no delivery date.
assert follow.data_wpl is None, ('data_wpl', follow.data_wpl)
assert follow.data_dost is None, ('data_dost', follow.data_dost)
lines = [(r.nr_poz.strip(), r.material.strip(), round(r.ilosc, 3), round(r.cena_sp, 2))
         for r in rows('POZYCJE') if r.odnosnik == follow.odnosnik and r.nr_poz.strip() != '0']
assert lines == [('1', 'A000005', 2.0, 193.2)], lines
held = [(r.material.strip(), r.il_zamow, r.il_blok, r.new_blok) for r in rows('ZAMOW')
        if r.odnosnik == follow.odnosnik]
assert held == [('A000005', 2.0, 2.0, 2.0)], held
card = [r.rezerwacja for r in rows('STAN_MAG')
        if r.filt.strip() == '11' and r.material.strip() == 'A000005' and r.magazyn == 1]
assert card == [2.0], card
PY
echo "follow-up order of what the invoice left: OK"
