#!/usr/bin/env bash
# A line of an internal receipt (Pw) deleted, or its document abandoned, before the save leaves
# no lot behind: A000010 gets a recipe realised on internal receipts; a Pw line of it typed at
# 300.00 and deleted with Del, then the next line's "Ostatni koszt wytworzenia recepty"
# (Ctrl+F2 on the price) shows the last saved production's price, not 300.00, and the receipt
# is saved with a line of 3 at 15.00; a second Pw with a line at 250.00 is abandoned with Esc.
# An outside reader (python3-dbf) then finds no lot of A000010 at 300.00 or 250.00, the lot of
# 15.00 holding 3 more and the journal empty.
# Usage: recipe_line_deleted_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

before="$(stock_of A000010)"
# The price of the product's last lot record in the table's order: the last production cost.
last_cost="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
last = 0.0
for r in t:
    if not dbf.is_deleted(r) and r.material.strip() == 'A000010' and r.magazyn == 1 \
            and r.filt.strip() == '0':
        last = r.cena
print('%.2f' % last)
PY
)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
define_recipe_a000010

# The price $1 and the quantity $2 of the line, up to the browse.
pw_line_rest() {
  price "$1"
  keys Enter
  type_text "$2"
  sleep 0.4 # a digit typed waits for a scanner burst
  keys Enter
  to_item_browse
}

new_internal_receipt
recipe_line_to_price A000010
pw_line_rest 300.00 1
wait_for "300.00"
keys DC
wait_for "Czy skasować pozycję ?"
keys T
wait_gone "300.00"

# The next line: Ctrl+F2 on the price offers the last saved production's cost.
recipe_line_to_price A000010
price ""
keys C-F2
wait_for "Ostatni koszt wytworzenia recepty"
row="$(screen_line "Ostatni koszt wytworzenia recepty")"
[[ $row == *" $last_cost "* ]] || e2e_fail "the last production cost is not $last_cost: $row"
[[ $row != *"300.00"* ]] || e2e_fail "the deleted line's price is offered: $row"
keys Escape
wait_gone "Ostatni koszt wytworzenia recepty"
keys C-y
type_text 15.00
keys Enter
type_text 3
sleep 0.4
keys Enter
to_item_browse
wait_for "A000010"
keys C-w
finish_save
wait_for "Ins-Dodanie dokumentu"
keys Escape
register_left_to "$MAIN_MENU"
wait_gone "Ins-Dodanie dokumentu"
wait_for "Przegląd i edycja dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"

# A second Pw, its line at 250.00, abandoned.
new_internal_receipt
recipe_line_to_price A000010
pw_line_rest 250.00 2
wait_for "250.00"
keys Escape
wait_for "Czy anulować dane ?"
keys T
wait_gone "250.00"
close_and_leave

"$PY" - "$data" "$before" "$(stock_of A000010)" <<'PY' ||
import ast, sys
from warehouse_checks import assert_journal_empty
data = sys.argv[1]
(card_b, lots_b), (card_a, lots_a) = (ast.literal_eval(a) for a in sys.argv[2:4])
assert round(card_a - card_b, 5) == 3, (card_b, card_a)
assert 300.0 not in lots_a and 250.0 not in lots_a, lots_a
assert round(lots_a.get(15.0, 0) - lots_b.get(15.0, 0), 5) == 3, (lots_b, lots_a)
assert set(lots_a) == set(lots_b) | {15.0}, (lots_b, lots_a)
assert_journal_empty(data)
PY
  e2e_fail "a lot of a deleted line or of an abandoned document stays"
echo "ok"
