#!/usr/bin/env bash
# A move between warehouses: 3 A000005 from warehouse 1 to warehouse 2 at the price of its lot.
# An outside reader (python3-dbf) then finds warehouse 1's card and lot 3 lower, warehouse 2's
# card and a lot at the same price 3 higher, the issuing (Ww) and receiving (Pw) documents each
# stored once and naming each other as their other document, with their items, and the journal
# tables empty.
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
echo "ok"
