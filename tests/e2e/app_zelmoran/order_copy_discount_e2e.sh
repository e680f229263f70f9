#!/usr/bin/env bash
# The header discount amount of an invoice whose line was copied from an order and lowered,
# on a fresh demo folder: AGRO15 orders 3 of A000005 (193.20 net) at a 10 % line discount
# (19.32 a unit, 57.96 the line), the order saved with its reservation and approved; a new
# invoice takes the line with Alt+F7, lowers it to 1 and is saved, and the order for the rest
# (2 of A000005) is saved too. Each header's discount amount is what its lines' discounts come
# to: the order 57.96, the invoice 19.32 (1 x 19.32, never 19.32 - 57.96 = -38.64), the order
# for the rest 38.64 (2 x 19.32).
# Usage: order_copy_discount_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

start_agro15_order
# The line: 3 of A000005 at its price, 10 % off.
typed_line A000005 3 "" 10
save_approved_first_order

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
# 3 x 173.88 = 521.64 net, 641.62 gross
invoice_from_order "ZM 1/${E2E_NOW_MY}" "BRUTTO:          641.62"
lower_copied_line 1
# 173.88 net, 213.87 gross
save_lowered_invoice "BRUTTO:          213.87"
keys T
wait_gone "Utworzyć zamówienie ?"
wait_for "Wystawianie zamówienia"
to_items
settled
save_rest_order_to_the_end "Zamówienie nie dopuszczone do realizacji !|Enter|!"

outside_reader "$data" <<'PY' || e2e_fail "a header's discount amount is not its lines' discount"
import os
import sys
from dbf_tables import live_rows
data = sys.argv[1]
NOW_MY = os.environ['E2E_NOW_MY']
k = [r.kontrahent for r in live_rows(data, 'KONTRAHE') if r.skrot.strip() == 'AGRO15'][0]
heads = {(r.dokument.strip(), r.nr_dowodu.strip()): r for r in live_rows(data, 'NAGLOWEK')
         if r.kontrahent == k and r.dokument.strip() in ('Zm', 'Fa')}
order = heads[('Zm', 'ZM 1/' + NOW_MY)]
rest = heads[('Zm', 'ZM 2/' + NOW_MY)]
invoice = [r for key, r in heads.items() if key[0] == 'Fa']
assert len(invoice) == 1, sorted(heads)
items = live_rows(data, 'POZYCJE')
for head, qty, discount in ((order, 3, 57.96), (invoice[0], 1, 19.32), (rest, 2, 38.64)):
    lines = [(round(r.ilosc, 3), round(r.bonifik_p, 2)) for r in items
             if r.odnosnik == head.odnosnik and r.nr_poz.strip() != '0']
    assert lines == [(qty, discount)], (head.nr_dowodu, lines)
    assert round(head.bonifik_n, 2) == discount, (head.nr_dowodu, head.bonifik_n, discount)
PY
echo "ok"
