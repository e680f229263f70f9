#!/usr/bin/env bash
# The production cost asked for from the lots list of a Pw line, on a fresh demo folder: the
# product A000010 gets a recipe realised on internal receipts (2 A000005 and 1 A000007 a unit);
# on an internal receipt its price field opens the product's lots ("Ilość towaru / Cena
# zakupu"), and Ctrl+F2 pressed there closes the list and offers the production costs over the
# field; the weighted mean of the components' lots chosen is what the field holds and its Enter
# takes: the line of 3 is received at that cost, not at the lot's price of the list. An outside
# reader (python3-dbf) works the cost out of the components' lots as they stood before the
# receipt (each component's lots weighted by their quantities, times the recipe's quantity,
# summed and rounded to the grosz once) and finds it the line's price and the product's new lot.
# Usage: recipe_cost_from_lots_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

lots_title="Ilość towaru       Cena zakupu"
cost_title="Koszt wytworzenia (kryterium/koszt)"
mkdir -p "$work/before"
cp "$data"/STAN_MAG.dbf "$data"/STAN_MAG.dbt "$work/before/"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
define_recipe_a000010
new_internal_receipt
recipe_line_to_price A000010
wait_for "$lots_title"
settled
keys C-F2
wait_gone "$lots_title"
wait_for "$cost_title"
wait_for "Śr. ważona cen zakupu składników"
keys Down Down
keys Enter
wait_gone "$cost_title"
settled
! on_screen "$lots_title" || e2e_fail "the lots list is open again over the cost chosen"
weighted="$(screen | sed -n 's/.*Cena zak. (koszt wytworz.): *\([0-9][0-9 ]*\.[0-9][0-9]\).*/\1/p' | tr -d ' ')"
keys Enter
type_text 3
sleep 0.4 # a digit typed waits for a scanner burst
keys Enter
wait_for "$SALE_PRICES_QUESTION"
to_item_browse
wait_for "A000010"
keys C-w
finish_save
close_and_leave

"$PY" - "$data" "$work/before/STAN_MAG.dbf" "$weighted" <<'PY' ||
import sys
from decimal import Decimal as D, ROUND_HALF_UP
import warehouse_checks as checks
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, before, shown = sys.argv[1], sys.argv[2], sys.argv[3]
t = dbf.Table(before, codepage='cp852')
t.open()
lots = [r for r in t if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1'
        and r.filt == '0 ' and r.magazyn == 1 and r.ilosc > 0 and r.cena != 0]
def weighted(code):
    own = [r for r in lots if r.material.strip() == code]
    assert own, code
    return sum(D(str(r.ilosc)) * D(str(r.cena)) for r in own) / sum(D(str(r.ilosc)) for r in own)
cost = (2 * weighted('A000005') + 1 * weighted('A000007')).quantize(D('0.01'), ROUND_HALF_UP)
product_lots = {round(r.cena, 2) for r in lots if r.material.strip() == 'A000010'}
assert cost not in product_lots, (cost, product_lots)  # else the list's Enter could not be told apart
assert shown == str(cost), (shown, cost)
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'Pw']
assert len(heads) == 1, len(heads)
items = [(r.material.strip(), r.ilosc, D(str(r.cena)).quantize(D('0.01')))
         for r in checks.table(data, 'POZYCJE')
         if r.odnosnik == heads[0].odnosnik and r.nr_poz.strip() != '0']
assert items == [('A000010', 3, cost)], (items, cost)
now = {round(D(str(r.cena)), 2): r.ilosc for r in checks.table(data, 'STAN_MAG')
       if r.filt == '0 ' and r.material.strip() == 'A000010' and r.magazyn == 1}
assert now.get(cost) == 3, (now, cost)
PY
  e2e_fail "the line is not received at the production cost chosen from the lots list"
echo "ok"
