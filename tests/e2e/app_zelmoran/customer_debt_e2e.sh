#!/usr/bin/env bash
# A customer's debt from the main menu on a fresh demo folder: the settlements hold two
# receivables of the customer AGRO15 (2000.00 and 1146.67) and a return of -475.27, its
# card a limit of 3000.00; "Kartoteki", "Kontrahenci", Ctrl+F8 on that customer shows the window
# "Zadłużenie" with the debt 2671.40 and 328.60 still to use (before, the register said it could
# not compute the debt: the settlements are not open on that path).
# Usage: customer_debt_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
[ -n "${ZEL_E2E_FIXTURE:-}" ] || e2e_fail "no ZEL_E2E_FIXTURE"
code="$(/usr/bin/python3 - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
k = dbf.Table(sys.argv[1] + '/KONTRAHE.dbf', codepage='cp852')
k.open(dbf.READ_WRITE)
# AGRO15, the first of the register in its order by short name, where the cursor starts; its
# limit is in no index.
c = [r for r in k if not dbf.is_deleted(r) and r.przeds == '0001' and r.skrot.strip() == 'AGRO15'][0]
with c:
    c.limit_z = 3000.00
k.close()
print(c.kontrahent.strip())
PY
)" || e2e_fail "the customer could not be prepared"
# The settlements, written through the program's layers (every index tag updated).
for row in "FV 1/12/2026|2000.00" "FV 2/12/2026|1146.67" "FK 1/12/2026|-475.27"; do
  "$ZEL_E2E_FIXTURE" "$cfg" 0001 1 settlement "$code" "Fa" "${row%%|*}" "${row##*|}" ||
    e2e_fail "the settlement ${row%%|*} could not be written"
done
first=AGRO15

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_customer_register
wait_for "Kontrahenci wszyscy"
wait_for "$first"
keys C-F8
for _ in $(seq 100); do
  on_screen "Nie można obliczyć zadłużenia" && e2e_fail "the debt was not computed: $(screen)"
  on_screen "Wartość zadłużenia:" && break
  sleep 0.1
done
wait_for "Wartość zadłużenia:"
screen_line "Wartość zadłużenia:" | grep -qF "2671.40" || e2e_fail "not the debt: $(screen)"
screen_line "Do wykorzystania:" | grep -qF "328.60" || e2e_fail "not what is left: $(screen)"
screen_line "Limit:" | grep -qF "3000.00" || e2e_fail "not the limit: $(screen)"
keys Enter
wait_gone "Wartość zadłużenia:"
keys Escape
wait_gone "Kontrahenci wszyscy"
for _ in $(seq 20); do
  on_screen "$MAIN_MENU" && ! on_screen "═Kartoteki═" && break
  keys Escape
  sleep 0.3
done
leave_program
e2e_expect_end 0
echo "ok"
