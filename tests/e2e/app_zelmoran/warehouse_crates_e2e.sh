#!/usr/bin/env bash
# Crates received on a purchase receipt (PZ) on a fresh demo folder, where the packaging
# balances with counterparties are not kept ("Rozliczanie opakowań z kontrahentami" off): a
# purchase from the first supplier holding no goods, only 50 crates (the first packaging card
# of warehouse 1) typed into its packaging window (Ctrl+F5, "Opakowania zwrotne") at the price
# of the crate's first lot, picked from the list of its lots. The receipt is saved (crates alone
# are its contents), and an outside reader (python3-dbf) finds its packaging item of 50 crates
# at that price, the crate's card and lot higher by 50, no counterparty balance row and the
# journal tables empty.
# Usage: warehouse_crates_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

# The crate: the first packaging card of warehouse 1, and the price of its first lot.
read -r crate lot_price < <("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
rows = [r for r in t if not dbf.is_deleted(r) and r.grupa == 'o' and r.magazyn == 1
        and r.przeds == '0001' and r.zaklad == '1']
code = sorted(r.material.strip() for r in rows if r.filt == '11')[0]
print(code, '%.2f' % min(r.cena for r in rows if r.filt == '0 ' and r.material.strip() == code))
PY
) || e2e_fail "no packaging card with a lot in warehouse 1"
before="$(stock_of "$crate")"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_purchase "FZ 88/2026"
# The packaging window of a receipt without packaging offers a line at once.
new_packaging_line "$crate"
# The crate's lots, the first one's price taken.
wait_for "Ilość towaru       Cena zakupu"
keys Enter
wait_gone "Ilość towaru       Cena zakupu"
settled
type_text 50
sleep 0.4 # a digit typed waits for a scanner burst
keys Enter
# Leaving the price field opens the lots again: the same price kept, the form left.
leave_packaging_form Enter
screen_line "$crate" | grep -qE "│ +50\.000 │" || e2e_fail "the window does not show 50 crates: $(screen)"
keys Escape
wait_gone "Opakowania zwrotne"
wait_for "Ins-Dodaj,Enter-Edycja pozycji"
# The receipt holds crates alone: it is saved.
keys C-w
! on_screen "Nie wprowadzono danych" || e2e_fail "a receipt of crates was refused: $(screen)"
finish_save
close_and_leave

"$PY" - "$data" "$crate" "$lot_price" "$before" "$(stock_of "$crate")" <<'PY' ||
import ast, sys
import warehouse_checks as checks
from warehouse_checks import assert_journal_empty
data, crate, price = sys.argv[1], sys.argv[2], float(sys.argv[3])
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'Pz' and
         r.nr_obcego.strip() == 'FZ 88/2026']
assert len(heads) == 1, len(heads)
items = [r for r in checks.table(data, 'POZYCJE') if r.odnosnik == heads[0].odnosnik]
got = [(r.material.strip(), r.nr_poz.strip(), r.grupa, r.il_analit, round(r.cena, 2))
       for r in items]
assert got == [(crate, '0', 'o', 50, price)], got
cb, lb = ast.literal_eval(sys.argv[4])
ca, la = ast.literal_eval(sys.argv[5])
assert round(ca - cb, 5) == 50, (cb, ca)
assert round(la.get(price, 0) - lb.get(price, 0), 5) == 50, (lb, la)
# No balances are kept with counterparties: none was written.
assert not [r for r in checks.table(data, 'KNT_OPAK') if r.opakowanie.strip() == crate and
            r.odnosnik == heads[0].odnosnik], 'a balance row'
assert_journal_empty(data)
PY
  e2e_fail "the tables do not hold the receipt's crates"
echo "ok"
