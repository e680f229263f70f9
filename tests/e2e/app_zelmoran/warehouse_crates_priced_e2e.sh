#!/usr/bin/env bash
# Crates bought at a price of their own on a purchase receipt (PZ), on a fresh demo folder: in
# the receipt's packaging window (Ctrl+F5, "Opakowania zwrotne") the crate (the first packaging
# card of warehouse 1) is picked, its lots' list left with Esc (none of their prices is the
# delivery's), 4 crates typed, and Enter leads to "Cena zakupu opakowania:", where 9.37 is
# typed. The receipt is saved (no "Cena zakupu wynosi ZERO !"), and an outside reader
# (python3-dbf) finds its packaging item of 4 crates at 9.37 and the crate's card higher by 4,
# in a lot at 9.37.
# Usage: warehouse_crates_priced_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

read -r crate < <("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
print(sorted(r.material.strip() for r in t if not dbf.is_deleted(r) and r.grupa == 'o'
             and r.magazyn == 1 and r.przeds == '0001' and r.zaklad == '1'
             and r.filt == '11')[0])
PY
) || e2e_fail "no packaging card in warehouse 1"
before="$(stock_of "$crate")"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_purchase "FZ 91/2026"
new_packaging_line "$crate"
# The crate's lots: none taken.
wait_for "Ilość towaru       Cena zakupu"
keys Escape
wait_gone "Ilość towaru       Cena zakupu"
settled
type_text 4
sleep 0.4 # a digit typed waits for a scanner burst
keys Enter
settled
# The cursor on the price's row (cursor_at here is "row,column", rows from 0).
price_row="$(screen | grep -n -F "Cena zakupu opakowania:" | head -n 1 | cut -d: -f1)"
[ -n "$price_row" ] && [ "$(($(cursor_at | cut -d, -f1) + 1))" = "$price_row" ] ||
  e2e_fail "the purchase price is not offered: $(cursor_at) $(screen)"
type_text 9.37
keys Enter
settled
# Leaving the form: the code's check may offer the lots again, left with the price typed.
leave_packaging_form Escape
screen_line "$crate" | grep -qE "│ +4\.000 │" || e2e_fail "the window does not show 4 crates: $(screen)"
screen_line "$crate" | grep -qF "37.48" || e2e_fail "the window does not value them 4 x 9.37: $(screen)"
keys Escape
wait_gone "Opakowania zwrotne"
wait_for "Ins-Dodaj,Enter-Edycja pozycji"
keys C-w
! on_screen "wynosi ZERO" || e2e_fail "the crates' price was refused: $(screen)"
finish_save
close_and_leave

"$PY" - "$data" "$crate" "$before" "$(stock_of "$crate")" <<'PY' ||
import ast, sys
import warehouse_checks as checks
data, crate = sys.argv[1], sys.argv[2]
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'Pz' and
         r.nr_obcego.strip() == 'FZ 91/2026']
assert len(heads) == 1, len(heads)
items = [r for r in checks.table(data, 'POZYCJE') if r.odnosnik == heads[0].odnosnik]
got = [(r.material.strip(), r.grupa, r.il_analit, round(r.cena, 2)) for r in items]
assert got == [(crate, 'o', 4, 9.37)], got
cb, lb = ast.literal_eval(sys.argv[3])
ca, la = ast.literal_eval(sys.argv[4])
assert round(ca - cb, 5) == 4, (cb, ca)
assert round(la.get(9.37, 0) - lb.get(9.37, 0), 5) == 4, (lb, la)
PY
  e2e_fail "the tables do not hold the receipt's crates at their price"
echo "ok"
