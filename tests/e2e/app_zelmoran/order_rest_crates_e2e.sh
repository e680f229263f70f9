#!/usr/bin/env bash
# The order for the rest of a customer order moves no packaging, on a fresh demo folder with
# the packaging following the goods automatically and the customers' packaging balances kept.
# T000001 is linked to a crate (the first packaging card of warehouse 1), 24 bottles a crate.
# A customer order of AGRO15 for 48 of T000001 is saved with its reservation and approved; an
# invoice takes its line with Alt+F7, lowered to 24 (1 crate follows the bottles), and is
# saved; "Utworzyć zamówienie ?" answered yes opens the order for the other 24, which is
# saved. An outside reader (python3-dbf) then finds one crate gone from the shelf and on the
# customer's balance (the invoice's), no packaging item of either order, and the order for the
# rest holding its line of 24 bottles.
# Usage: order_rest_crates_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that sets the parameters.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/crate_e2e_lib.sh"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
link_goods_packaging T000001 "$crate" 24
new_order_for_agro15
to_items
add_line T000001 48
to_save_choice
keys Enter
SAVE_ANSWERS=("═Pierwszy format dokumentu═|Enter" "═Drugi format dokumentu═|Enter"
  "Zamówienie nie dopuszczone do realizacji !|Enter|!" "${SAVE_ANSWERS[@]}")
answer_until "Rezerwacja towarów"
keep_proposed_reservation
answer_until "│Zm        │ ZM 1/${E2E_NOW_MY}"
approve_listed_order
keys Escape
settled
escape_to_the_end
e2e_expect_end 0

outside_reader "$data" "$crate" <<'PY' || e2e_fail "the order moved packaging"
import sys
from dbf_tables import live_rows
data, crate = sys.argv[1], sys.argv[2]
order = [r for r in live_rows(data, 'NAGLOWEK') if r.dokument.strip() == 'Zm']
assert len(order) == 1, len(order)
packs = [r for r in live_rows(data, 'POZYCJE') if r.odnosnik == order[0].odnosnik
         and r.grupa == 'o']
assert not packs, [(r.material, r.il_analit) for r in packs]
PY

# Alt with a function key reaches the program as xterm writes it.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
invoice_from_order "ZM 1/${E2E_NOW_MY}" "BRUTTO:       12 980.74"
# The line lowered to 24: the crate the other 24 bottles took goes back to the shelf.
lower_copied_line 24
wait_for "w ostatniej operacji: 1.00000"
keys Enter
wait_gone "w ostatniej operacji"
save_lowered_invoice "BRUTTO:        6 490.37"
# The question's lines, the third as the system's own text spells it.
for line in "Wystąpiły różnice pomiędzy ilościami zamówionymi" \
  "zrealizowanymi i występującymi na zamówieniach !" \
  "Można utworzyć zamówienie korygujące te rożnice"; do
  on_screen "$line" || e2e_fail "the question lacks: $line"
done
keys T
wait_gone "Utworzyć zamówienie ?"
wait_for "Wystawianie zamówienia"
to_items
wait_for "BRUTTO:        6 490.37"
settled
save_rest_order_to_the_end

outside_reader "$data" "$crate" "$crate_before" <<'PY' || e2e_fail "the order for the rest moved packaging"
import os
import sys
from dbf_tables import live_rows
data, crate, before = sys.argv[1], sys.argv[2], float(sys.argv[3])
NOW_MY = os.environ['E2E_NOW_MY']
k = [r.kontrahent for r in live_rows(data, 'KONTRAHE') if r.skrot.strip() == 'AGRO15'][0]
heads = live_rows(data, 'NAGLOWEK')
orders = {r.nr_dowodu.strip(): r for r in heads if r.dokument.strip() == 'Zm' and r.kontrahent == k}
assert sorted(orders) == ['ZM 1/' + NOW_MY, 'ZM 2/' + NOW_MY], sorted(orders)
rest = orders['ZM 2/' + NOW_MY]
invoices = [r for r in heads if r.dokument.strip() == 'Fa' and r.kontrahent == k]
assert len(invoices) == 1, [r.nr_dowodu for r in invoices]
inv = invoices[0]
items = live_rows(data, 'POZYCJE')
# the order for the rest: its 24 bottles, and no crate (nor one on the first order)
lines = [(r.material.strip(), round(r.ilosc, 3)) for r in items
         if r.odnosnik == rest.odnosnik and r.nr_poz.strip() != '0']
assert lines == [('T000001', 24.0)], lines
packs = [(r.material.strip(), r.il_analit) for r in items
         if r.odnosnik in (rest.odnosnik, orders['ZM 1/' + NOW_MY].odnosnik) and r.grupa == 'o']
assert not packs, ('packaging items of the orders', packs)
# the invoice: 24 bottles and their 1 crate
inv_packs = [r.il_analit for r in items if r.odnosnik == inv.odnosnik
             and r.material.strip() == crate and r.grupa == 'o']
assert sum(inv_packs) == 1, inv_packs
# the shelf: 1 crate gone (the invoice's)
stock = [r.ilosc for r in live_rows(data, 'STAN_MAG') if r.filt == '11'
         and r.material.strip() == crate and r.magazyn == 1]
assert len(stock) == 1 and abs(stock[0] - (before - 1)) < 1e-6, (before, stock)
# the customer's balance (its rows of no reference, kept in the stock's sign): the invoice's
# 1 crate; an order's rows of its own reference are the copy of the balance it found (the
# invoice's crate), nothing it moved
bal = [r for r in live_rows(data, 'KNT_OPAK') if r.kontrahent == k and r.opakowanie.strip() == crate]
shown = [(r.odnosnik, r.transakcja, r.ilosc) for r in bal]
held = sum(r.ilosc for r in bal if r.odnosnik.strip() == '' and not r.transakcja.strip())
assert abs(held + 1) < 1e-6, shown
assert sum(r.ilosc for r in bal if r.odnosnik == orders['ZM 1/' + NOW_MY].odnosnik) == 0, shown
assert abs(sum(r.ilosc for r in bal if r.odnosnik == rest.odnosnik) + 1) < 1e-6, shown
PY
echo "order for the rest of an order, its crates left alone: OK"
