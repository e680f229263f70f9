#!/usr/bin/env bash
# A move's price typed as the operator types it: entering the price field of a new line opens
# the list of the goods' lots, and the operator types the price there as into the field
# (A000007's second lot, 92.02, while the list stands on the first, 84.72). The list closes, the
# field holds the typed price, its Enter takes it, and the quantity typed next (20) is the
# line's quantity. An outside reader (python3-dbf) then finds the move's items at 92.02 for 20
# on both warehouses and the 92.02 lot of warehouse 1 20 lower, the 84.72 lot as it was.
# Usage: warehouse_move_price_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

before="$(stock_of A000007 1)"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_move 1 2
keys IC
wait_for "Czy dodać nową pozycję ?"
keys T
wait_for "Towar:"
type_text A000007
keys Enter
wait_for "Ilość towaru       Cena zakupu"
wait_for "115.40"
settled
# The price typed while the list is open, a key at a time as a person types.
for c in 9 2 . 0 2; do type_text "$c"; done
wait_gone "Ilość towaru       Cena zakupu"
[[ "$(screen_line "Cena zakupu:")" == *"92.02"* ]] ||
  e2e_fail "the price typed is not in the field: $(screen)"
next_field # the price's Enter: on to the quantity
[[ "$(screen_line "Cena zakupu:")" == *"92.02"* ]] ||
  e2e_fail "the price's Enter did not keep the price typed: $(screen)"
type_text 20
sleep 0.4 # a digit typed waits for a scanner burst
keys Enter
to_item_browse
keys C-w
finish_save
close_and_leave

outside_reader "$data" "$before" "$(stock_of A000007 1)" <<'PY' || e2e_fail "the tables do not hold the move at the typed price"
import ast, sys
import warehouse_checks as checks
data = sys.argv[1]
c1, l1 = ast.literal_eval(sys.argv[2])
a1, m1 = ast.literal_eval(sys.argv[3])
assert round(c1 - a1, 5) == 20, (c1, a1)
assert round(l1[92.02] - m1[92.02], 5) == 20, (l1, m1)
assert m1[84.72] == l1[84.72] and m1[115.4] == l1[115.4], (l1, m1)
moves = {r.odnosnik for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() in ('Ww', 'Pw')}
items = sorted((r.material.strip(), r.ilosc, r.cena, r.magazyn) for r in checks.table(data, 'POZYCJE')
               if r.odnosnik in moves)
assert items == [('A000007', 20, 92.02, 1), ('A000007', 20, 92.02, 2)], items
PY
echo "ok"
