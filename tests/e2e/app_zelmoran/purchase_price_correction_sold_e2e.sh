#!/usr/bin/env bash
# A supplier's price correction of a whole delivery partly sold, on a fresh demo folder: a PZ
# of 10 A000005 at 10.00 (supplier's invoice "FZ 82/2026"), 4 of them issued (an internal
# issue), 6 left on hand; then "Korekta zak. - rabat/skonto" of that PZ for the 10 delivered at
# the new price 9.00. The quantity is taken as typed, nothing asked: the correction is worth
# 10 x (9.00 - 10.00) = -10.00 net and 10 x 9.00 x 23 % - 10 x 10.00 x 23 % = 20.70 - 23.00 =
# -2.30 VAT, in its header, its VAT register entry and its settlement; its item keeps the 10 it
# values and the 6 it moved. Only the 6 on hand move from the lot at 10.00 to a lot at 9.00:
# 0 and 6, the card's 6 unchanged.
# Usage: purchase_price_correction_sold_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"
# A price correction's header holds the difference its lines make (the sum of their r_netto),
# beside lines that keep their values at the new price.
E2E_LEDGER_SKIP="totals: a warehouse price correction's header holds its lines' difference (r_netto)"

purchase_partly_issued "FZ 82/2026"
# The demo's own stock of A000005 lies at another price; the lot at 10.00 holds the 6 left.
before="$(stock_of A000005)"
"$PY" -c "import sys; c, l = eval(sys.argv[1]); assert l[10.0] == 6" "$before" ||
  e2e_fail "the issue left $before"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
price_correction "PZ 1/${E2E_NOW_MY}" "FZ 82/2026" A000005 10.00 9.00 10
on_screen "przewyższa stan magazynowy" && e2e_fail "the correction's quantity was capped at the stock"
settled
screen | grep -qE "RÓŻNICA WARTOŚCI: +10\.00 +RÓŻNICA PODATKU: +2\.30" ||
  e2e_fail "the correction's difference is not 10.00 / 2.30: $(screen_line "RÓŻNICA")"
correction_saved_as "KF 7/2026"

"$PY" - "$data" <<'PY' || e2e_fail "the correction is not stored for the whole delivery"
import sys
from warehouse_checks import table, vat_entry_sums
data = sys.argv[1]
heads = [r for r in table(data, 'NAGLOWEK') if r.dokument.strip() == 'Ko']
assert len(heads) == 1, len(heads)
h = heads[0]
assert (round(h.wartosc, 2), round(h.kw_podatku, 2)) == (-10.0, -2.3), (h.wartosc, h.kw_podatku)
items = [r for r in table(data, 'POZYCJE') if r.odnosnik == h.odnosnik]
assert [(r.ilosc, r.il_analit, round(r.cena, 2), round(r.old_cw, 2)) for r in items] == \
    [(10.0, 6.0, 9.0, 10.0)], [(r.ilosc, r.il_analit, r.cena, r.old_cw) for r in items]
assert vat_entry_sums(data, h.odnosnik) == [(-10.0, -2.3)], vat_entry_sums(data, h.odnosnik)
# The supplier's settlement of the correction: its gross difference, -10.00 - 2.30.
dues = [round(r.wartosc, 2) for r in table(data, 'ROZRACH') if r.kontrahent == h.kontrahent
        and r.oper_kier == 'z' and r.wartosc < 0]
assert dues == [-12.3], dues
PY
after="$(stock_of A000005)"
"$PY" - "$before" "$after" <<'PY' || e2e_fail "the correction moved other than the 6 on hand: $after"
import sys
(card0, lots0), (card1, lots1) = eval(sys.argv[1]), eval(sys.argv[2])
assert card1 == card0, (card0, card1)
assert lots1.get(10.0, 0) == 0 and lots1.get(9.0) == 6, lots1
assert {p: q for p, q in lots1.items() if p not in (9.0, 10.0)} == \
    {p: q for p, q in lots0.items() if p != 10.0}, (lots0, lots1)
PY
echo "ok"
