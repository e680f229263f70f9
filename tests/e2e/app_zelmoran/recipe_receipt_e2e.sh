#!/usr/bin/env bash
# A recipe and a production receipt by it: in "Definicja receptur" the product A000010 gets a
# recipe realised on internal receipts, made of 2 A000005 and 1 A000007 per unit (both picked
# from the goods list in the components window); then an internal receipt (Pw) of 3 A000010
# whose components' stock is updated. An outside reader (python3-dbf) then finds the recipe's
# two lines under the card's recipe number, the product 3 higher, the components 6 and 3
# lower, the receipt's component sub-items, nothing left taken off and the journal empty.
# Usage: recipe_receipt_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

before=("$(stock_of A000010)" "$(stock_of A000005)" "$(stock_of A000007)")

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
define_recipe_a000010

# The production receipt.
new_internal_receipt
recipe_line_to_price A000010
price 15.00 # the production cost, typed
keys Enter
type_text 3
sleep 0.4 # a digit typed waits for a scanner burst
keys Enter
wait_for "$SALE_PRICES_QUESTION" # the receipt's booking asks: the sale prices kept
to_item_browse
wait_for "A000010"
keys C-w
finish_save
close_and_leave

"$PY" - "$data" "${before[@]}" "$(stock_of A000010)" "$(stock_of A000005)" "$(stock_of A000007)" <<'PY' ||
import ast, sys
import warehouse_checks as checks
from warehouse_checks import assert_journal_empty
data = sys.argv[1]
pb, ab, bb, pa, aa, ba = (ast.literal_eval(a) for a in sys.argv[2:8])
assert round(pa[0] - pb[0], 5) == 3, (pb, pa)
assert round(aa[0] - ab[0], 5) == -6, (ab, aa)
assert round(ba[0] - bb[0], 5) == -3, (bb, ba)

def table(name):
    return checks.table(data, name)

card = [r for r in table('STAN_MAG') if r.filt == '11' and r.material.strip() == 'A000010'
        and r.magazyn == 1][0]
assert card.skladniki == ' ' * 9 + '1' and card.typ_rec == 1, (card.skladniki, card.typ_rec)
lines = sorted((r.material.strip(), r.magazyn, r.ilosc) for r in table('SKLADNIK')
               if r.skladniki == card.skladniki)
assert lines == [('A000005', 1, 2), ('A000007', 1, 1)], lines
heads = [r for r in table('NAGLOWEK') if r.dokument.strip() == 'Pw']
assert len(heads) == 1, len(heads)
items = [r for r in table('POZYCJE') if r.odnosnik == heads[0].odnosnik]
main = [(r.material.strip(), r.ilosc) for r in items if r.nr_poz.strip() != '0']
assert main == [('A000010', 3)], main
subs = {}
for r in items:
    if r.nr_poz == '    0':
        subs[r.material.strip()] = subs.get(r.material.strip(), 0) + r.il_analit
assert {k: round(v, 5) for k, v in subs.items()} == {'A000005': 6, 'A000007': 3}, subs
assert all((r.zdjety or 0) == 0 for r in table('STAN_MAG')
           if r.material.strip() in ('A000005', 'A000007', 'A000010')), 'taken off left'
assert_journal_empty(data)
PY
  e2e_fail "the tables do not hold the recipe and its receipt"
echo "ok"
