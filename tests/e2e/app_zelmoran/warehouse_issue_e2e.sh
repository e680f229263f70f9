#!/usr/bin/env bash
# An internal issue of part of a purchase: a PZ of 4 A000005 at 10.00 (a new lot beside the
# demo's older lot at 112.06), then an internal issue (Ww) of 3 A000005 from the oldest lot.
# An outside reader (python3-dbf) then finds the older lot 3 lower, the new lot untouched, the
# card 1 higher than before the two documents, the issue's header and item stored once, and
# the journal tables empty.
# Usage: warehouse_issue_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

before="$(stock_of A000005)"
saved_purchase "FZ 79/2026" A000005 10.00 4

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_internal_issue
internal_item A000005 112.06 3   # the price of the oldest lot
keys C-w
finish_save
close_and_leave

"$PY" - "$data" "$before" "$(stock_of A000005)" <<'PY' || e2e_fail "the tables do not hold the issue"
import ast, sys
from warehouse_checks import assert_journal_empty, vat_entry_sums
import warehouse_checks as checks
data = sys.argv[1]
cb, lb = ast.literal_eval(sys.argv[2])
ca, la = ast.literal_eval(sys.argv[3])
assert round(ca - cb, 5) == 1, (cb, ca)
assert round(la[112.06] - lb[112.06], 5) == -3, (lb, la)
assert la[10.0] == 4 and 10.0 not in lb, (lb, la)

def table(name):
    return checks.table(data, name)

heads = [r for r in table('NAGLOWEK') if r.dokument.strip() == 'Ww']
assert len(heads) == 1, len(heads)
items = [(r.material.strip(), r.ilosc, round(r.cena, 2)) for r in table('POZYCJE')
         if r.odnosnik == heads[0].odnosnik]
assert items == [('A000005', 3, 112.06)], items
assert_journal_empty(data)
PY
echo "ok"
