#!/usr/bin/env bash
# A sales invoice paid in cash at its save on a fresh demo folder, "Przesyłać zapłatę:" at
# "Po zapytaniu" (the demo's setting): "Czy dokonać płatności dokumentu ?" answered "Tak", the
# payment window accepted as proposed (the whole gross, in cash), then the question "Czy
# przesłać zapłatę do KASY/BANKU ?" answered "Tak". An outside reader (python3-dbf) then finds
# the payment in PLATNOSC, the settlement paid off and the cash module's turnover KASA_OBR
# holding the invoice's gross, the header marked as passed to cash (before, nothing was asked
# and KASA_OBR stayed empty).
# Usage: cash_payment_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/exchange_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
asked=0
cash_question() {
  asked=1
  keys T
  wait_gone "Czy przesłać zapłatę do KASY/BANKU ?"
}
SAVE_ANSWERS=("Czy dokonać płatności dokumentu ?|T" "═Płatność═|C-w"
  "Czy przesłać zapłatę do KASY/BANKU ?|@cash_question" "${SAVE_ANSWERS[@]}")
sales_invoice Fa "T000001 2"
[ "$asked" = 1 ] || e2e_fail "the cash question was not asked"
leave_program
e2e_expect_end 0

outside_reader "$data" <<'PY' || e2e_fail "the payment did not reach the cash module"
import sys
from dbf_tables import live_rows
data = sys.argv[1]
def table(name):
    return live_rows(data, name)
items = [i for i in table('POZYCJE') if i.material.strip() == 'T000001']
head = [h for h in table('NAGLOWEK') if h.odnosnik == items[-1].odnosnik][0]
gross = round(head.wartosc + head.kw_podatku, 2)
nr = head.nr_dowodu.strip()
assert head.do_kasy == 1, head.do_kasy
cash = [k for k in table('KASA_OBR') if k.nr_dowodu.strip() == nr]
assert len(cash) == 1 and abs(cash[0].kwota - gross) < 0.005, ([k.kwota for k in cash], gross)
paid = [p for p in table('PLATNOSC') if p.nr_dowodu.strip() == nr]
assert len(paid) == 1 and abs(paid[0].kwota - gross) < 0.005, [p.kwota for p in paid]
owed = [r for r in table('ROZRACH') if r.nr_dowodu.strip() == nr]
assert len(owed) == 1 and abs(owed[0].do_zaplaty) < 0.005, [r.do_zaplaty for r in owed]
print('paid in cash', nr, gross)
PY
echo "ok"
