#!/usr/bin/env bash
# A move between warehouses: 3 A000005 from warehouse 1 to warehouse 2 at the price of its lot.
# An outside reader (python3-dbf) then finds warehouse 1's card and lot 3 lower, warehouse 2's
# card and a lot at the same price 3 higher, the issuing (Ww) and receiving (Pw) documents each
# stored once and naming each other as their other document, with their items, and the journal
# tables empty.
# The demo's warehouseman (operator 3) moves 2 A000007 the same way: the lots' list opens on the
# price field by itself, Enter on its second lot (92.02) puts that price into the field, and the
# move's items carry it.
# Usage: warehouse_move_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

before1="$(stock_of A000005 1)"
before2="$(stock_of A000005 2)"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_move 1 2
internal_item A000005 112.06 3
keys C-w
finish_save
close_and_leave

"$PY" - "$data" "$before1" "$(stock_of A000005 1)" "$before2" "$(stock_of A000005 2)" <<'PY' || e2e_fail "the tables do not hold the move"
import ast, sys
from warehouse_checks import assert_journal_empty, vat_entry_sums
import warehouse_checks as checks
data = sys.argv[1]
c1, l1 = ast.literal_eval(sys.argv[2])
a1, m1 = ast.literal_eval(sys.argv[3])
c2, l2 = ast.literal_eval(sys.argv[4])
a2, m2 = ast.literal_eval(sys.argv[5])
assert round(c1 - a1, 5) == 3 and round(l1[112.06] - m1[112.06], 5) == 3, (sys.argv[2:4])
assert round(a2 - c2, 5) == 3 and round(m2[112.06] - l2.get(112.06, 0), 5) == 3, (sys.argv[4:6])

def table(name):
    return checks.table(data, name)

heads = {r.dokument.strip(): r for r in table('NAGLOWEK') if r.dokument.strip() in ('Ww', 'Pw')}
assert sorted(heads) == ['Pw', 'Ww'], sorted(heads)
assert len([r for r in table('NAGLOWEK') if r.dokument.strip() in ('Ww', 'Pw')]) == 2
ww, pw = heads['Ww'], heads['Pw']
assert ww.dok_obcego.strip() == 'Pw' and ww.nr_obcego.strip() == pw.nr_dowodu.strip()
assert pw.dok_obcego.strip() == 'Ww' and pw.nr_obcego.strip() == ww.nr_dowodu.strip()
items = table('POZYCJE')
for h, mag in ((ww, 1), (pw, 2)):
    got = [(r.material.strip(), r.ilosc, r.magazyn) for r in items if r.odnosnik == h.odnosnik]
    assert got == [('A000005', 3, mag)], (h.dokument, got)
assert_journal_empty(data)
PY

# The warehouseman's move: the price picked from the lots' list with Enter.
before1="$(stock_of A000007 1)"
e2e_start ZEL_OPERATOR=3 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_move 1 2
keys IC
wait_for "Czy dodać nową pozycję ?"
keys T
wait_for "Towar:"
type_text A000007
keys Enter
wait_for "Ilość towaru       Cena zakupu"
wait_for "92.02"
keys Down
keys Enter
wait_gone "Ilość towaru       Cena zakupu"
[[ "$(screen_line "Cena zakupu:")" == *"92.02"* ]] ||
  e2e_fail "the price picked from the lots' list is not in the field"
keys Enter
type_text 2
sleep 0.4 # a digit typed waits for a scanner burst
keys Enter
to_item_browse
keys C-w
finish_save
close_and_leave

"$PY" - "$data" "$before1" "$(stock_of A000007 1)" <<'PY' || e2e_fail "the warehouseman's move is not in the tables"
import ast, sys
import warehouse_checks as checks
data = sys.argv[1]
c1, l1 = ast.literal_eval(sys.argv[2])
a1, m1 = ast.literal_eval(sys.argv[3])
assert round(c1 - a1, 5) == 2 and round(l1[92.02] - m1[92.02], 5) == 2, (sys.argv[2:4])
moves = {r.odnosnik for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() in ('Ww', 'Pw')}
items = [(r.material.strip(), r.ilosc, r.cena, r.magazyn) for r in checks.table(data, 'POZYCJE')
         if r.odnosnik in moves and r.material.strip() == 'A000007']
assert sorted(items) == [('A000007', 2, 92.02, 1), ('A000007', 2, 92.02, 2)], items
PY
echo "ok"
