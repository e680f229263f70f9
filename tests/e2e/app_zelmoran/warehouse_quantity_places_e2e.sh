#!/usr/bin/env bash
# A quantity typed with one decimal more than its field has ("Liczba miejsc po przecinku dla
# pola ilość" of the demo: 3) on a fresh demo folder: a purchase of two goods, 0.2304 and 2.0005
# typed in their quantity fields. The digit past the last place is refused: the items are
# stored as 0.230 and 2.000 (values 0.230 x 10.00 = 2.30 and 2.000 x 2.50 = 5.00), never as
# 0.234 and 2.005, the last digit typed over the one before it.
# Usage: warehouse_quantity_places_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_purchase "FZ 12/2027"
item A000005 10.00 0.2304
item T000001 2.50 2.0005
keys C-w
finish_save
close_and_leave

"$PY" - "$data" <<'PY' || e2e_fail "the quantities are not stored as their fields hold them"
import sys
import warehouse_checks as checks
data = sys.argv[1]
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'Pz' and
         r.nr_obcego.strip() == 'FZ 12/2027']
assert len(heads) == 1, len(heads)
items = sorted((r for r in checks.table(data, 'POZYCJE') if r.odnosnik == heads[0].odnosnik),
               key=lambda r: r.nr_poz)
got = [(r.material.strip(), round(r.ilosc, 5), round(r.wartosc_p, 2)) for r in items]
assert got == [('A000005', 0.23, 2.30), ('T000001', 2.0, 5.00)], got
assert round(heads[0].wartosc, 2) == 7.30, heads[0].wartosc
PY
echo "ok"
