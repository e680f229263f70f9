#!/usr/bin/env bash
# The substitutes window under the goods list while the list's filter hides a substitute, on a
# fresh demo folder with substitutes switched on (sp_zamien 2): the service U000002 (no stock)
# is made a substitute of the goods T000001 (ZAMIEN written through the program's layers). In
# the goods register the filter of positive stocks (F8, "Stany magazynowe", "Dodatnie") hides
# the service; Ctrl+Y on T000001 opens the substitutes window below the list, which still shows
# the service with its name from its goods card. An outside reader (python3-dbf) first finds
# the two cards as the test takes them: the goods with stock, the service without.
# Usage: substitute_filter_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that sets the parameter and writes the substitute.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"

name="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
cards = {r.material.strip(): r for r in t
         if not dbf.is_deleted(r) and r.filt == '11' and r.zaklad == '1' and r.magazyn == 1}
goods, service = cards['T000001'], cards['U000002']
assert goods.ilosc > 0 and service.ilosc == 0, (goods.ilosc, service.ilosc)
print(service.nazwa_mat.strip())
PY
)" || e2e_fail "the demo's cards T000001 and U000002 are not as the test takes them"

"$fixture" "$cfg" 0001 1 param "$(param_file 0001 1)" sp_zamien 2 || e2e_fail "sp_zamien not set"
"$fixture" "$cfg" 0001 1 substitute T000001 1 U000002 1 0 || e2e_fail "no substitute written"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_goods_list
settled
# F8: the stock states, "Dodatnie"; the conditions' menu left.
keys F8
wait_for "Stany magazynowe"
keys Down Enter
wait_for "Dodatnie"
keys Down Enter
settled
keys Escape
settled
type_text "T000001"
wait_for "Skrót: T000001"
keys C-y
wait_for "Zamiennik"
wait_for "U000002"
settled
on_screen "$name" || e2e_fail "the substitute the filter hides has no name: $(screen)"
leave_goods_list
echo "ok"
