#!/usr/bin/env bash
# An exempt sale on a fresh demo folder: the goods item M000013 sold at the exempt rate ("B",
# "zw"), an invoice of it for AGRO15 saved, and in the window "Wybór przyczyny zwolnienia" at
# the save the demo's reason (the row below the blank one, "art. 43 ust. 1") chosen. An outside
# reader (python3-dbf) then finds the invoice's header naming that reason ("     1") and the
# demo's reason with its statutory basis (przepis 1), so that the invoice's e-invoice and JPK_FA
# can name its legal basis.
# Usage: exemption_reason_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/exchange_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

"$PY" - "$data" <<'PY' || e2e_fail "no goods item M000013"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_WRITE)
n = 0
for r in t:
    if not dbf.is_deleted(r) and r.material.strip() == 'M000013':
        with r:
            r.vat_symbol = 'B'
        n += 1
t.close()
assert n, 'M000013'
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
# The demo's reason, the second row of the window: Down, then Enter.
SAVE_ANSWERS=("Wybór przyczyny zwolnienia dla dokumentu|@choose_demo_reason" "${SAVE_ANSWERS[@]}")
choose_demo_reason() {
  wait_for "art. 43 ust. 1"
  keys Down
  settled
  keys Enter
  wait_gone "Wybór przyczyny zwolnienia dla dokumentu"
}
sales_invoice Fa "M000013 1"
leave_program
e2e_expect_end 0

"$PY" - "$data" <<'PY' || e2e_fail "the invoice does not name its exemption reason"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data = sys.argv[1]
def table(path):
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r)]
items = [i for i in table(data + '/POZYCJE.dbf') if i.material.strip() == 'M000013'
         and i.vat_symbol == 'B']
assert items, 'no exempt line'
heads = [h for h in table(data + '/NAGLOWEK.dbf') if h.odnosnik == items[-1].odnosnik]
assert len(heads) == 1, len(heads)
assert heads[0].prz_zwol == '     1', repr(heads[0].prz_zwol)
reasons = {}
for root, _, files in os.walk(os.path.dirname(data)):
    for f in files:
        if f.upper() == 'PRZ_ZWOL.DBF':
            reasons = {r.prz_zwol: r for r in table(os.path.join(root, f))}
assert reasons['     1'].przepis == 1, reasons['     1'].przepis
print('reason', heads[0].nr_dowodu.strip(), repr(heads[0].prz_zwol))
PY
echo "ok"
