#!/usr/bin/env bash
# A purchase receipt (PZ) made from the register on a fresh demo folder ("Wprowadzanie",
# "Przegląd i edycja dokumentów", Ins, "Zakup"): a demo supplier, three goods, the last of them
# bought at a price it was never bought at (a new lot), each asked whether to change the sale
# prices of its lot (kept), each shown in the browse under the ones added before it. An outside
# reader (python3-dbf) then finds the header and its three items stored once, the goods cards
# and lots higher by exactly the quantities received (a new lot at the new price), the journal
# tables empty, and the purchase VAT register entry with the document's sums per rate.
# Usage: warehouse_pz_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

before_a="$(stock_of A000005)"
before_t="$(stock_of T000001)"
before_m="$(stock_of M000013)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
# A new purchase: the register's new-document menu, line "Zakup", the first supplier.
new_purchase "FZ 77/2026"
item A000005 10.00 4
item T000001 2.50 10
item M000013 99.99 2   # a price M000013 was never bought at: a new lot
# Each item's booking asked whether to change the sale prices of its lot.
[ "$sale_prices_asked" = 3 ] || e2e_fail "the sale prices were asked $sale_prices_asked times"
# Each item added stands under the ones before it, all of them in view.
settled
rows="$(screen | grep -nE "^│ (A000005|T000001|M000013) " | cut -d: -f1 | tr '\n' ' ')"
first="${rows%% *}"
[ -n "$first" ] && [ "$rows" = "$first $((first + 1)) $((first + 2)) " ] ||
  e2e_fail "the browse does not show the three items one under another: $(screen)"
keys C-w
finish_save
close_and_leave

"$PY" - "$data" "$before_a" "$(stock_of A000005)" "$before_t" "$(stock_of T000001)" \
  "$before_m" "$(stock_of M000013)" <<'PY' || e2e_fail "the tables do not hold the purchase"
import ast, sys
from warehouse_checks import assert_journal_empty, vat_entry_sums
import warehouse_checks as checks
data = sys.argv[1]

def table(name):
    return checks.table(data, name)

heads = [r for r in table('NAGLOWEK') if r.dokument.strip() == 'Pz' and
         r.nr_obcego.strip() == 'FZ 77/2026']
assert len(heads) == 1, len(heads)
h = heads[0]
items = sorted((r for r in table('POZYCJE') if r.odnosnik == h.odnosnik), key=lambda r: r.nr_poz)
got = [(r.material.strip(), r.ilosc, round(r.cena, 2)) for r in items]
assert got == [('A000005', 4, 10.00), ('T000001', 10, 2.50), ('M000013', 2, 99.99)], got
assert round(sum(r.wartosc_p for r in items), 2) == round(h.wartosc, 2) == 264.98

# Cards and lots higher by exactly the quantities received; the new price a lot of its own.
for before, after, qty, price in ((sys.argv[2], sys.argv[3], 4, 10.00),
                                  (sys.argv[4], sys.argv[5], 10, 2.50),
                                  (sys.argv[6], sys.argv[7], 2, 99.99)):
    cb, lb = ast.literal_eval(before)
    ca, la = ast.literal_eval(after)
    assert round(ca - cb, 5) == qty, (before, after)
    assert round(la.get(price, 0) - lb.get(price, 0), 5) == qty, (before, after)
assert 99.99 not in ast.literal_eval(sys.argv[6])[1]

# The journal tables are empty after the save.
assert_journal_empty(data)

# The purchase VAT register: one entry of the document with its sums per rate.
sums = {}
for r in items:
    k = r.vat_symbol.strip()
    sums.setdefault(k, [0, 0])
    sums[k][0] += r.wartosc_p
    sums[k][1] += r.kw_podatku
want = sorted((round(n, 2), round(v, 2)) for n, v in sums.values())
have = vat_entry_sums(data, h.odnosnik)
assert have == want, (have, want)
PY
echo "ok"
