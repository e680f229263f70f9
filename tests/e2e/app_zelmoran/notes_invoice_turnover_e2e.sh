#!/usr/bin/env bash
# The short turnover statement ("Zestawienie obrotów", all documents, "Wszystkie") over an
# invoice made from two delivery notes, on a fresh demo folder: the notes WZ 1 and WZ 2 for
# AGRO15 and the invoice taking both (F9) are saved through the sales editor; the statement of
# the working month is printed to a file with day sums. The invoice moved no stock, its notes
# did: it is listed with its running number marked "*", and neither its day box nor the final
# box adds its value again. An outside reader (python3-dbf) sums the headers of each kind and
# day, the secondary documents without stock effect left out, and finds those sums in the boxes.
# Usage: notes_invoice_turnover_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
invoice_from_two_delivery_notes
save_invoice
wait_for "FV 3/${E2E_NOW_MY}"
keys Escape
settled
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
wait_for "Przegląd i edycja dokumentów" # the submenu "Wprowadzanie" shown again
keys Escape
wait_gone "Przegląd i edycja dokumentów"

short_statement_of_month "OBROTWZ.TXT"
report="$rep/OBROTWZ.TXT"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the statement counts the invoice beside its notes: $(head -c 4000 "$report")"
import os, re, sys
sys.path.insert(0, sys.argv[3])
from reports_sums import statement_boxes, table
data, report = sys.argv[1], sys.argv[2]
NOW_MY = os.environ['E2E_NOW_MY']
text = open(report, 'rb').read().decode('cp852', 'replace')
kinds = {r.dokument: r.oper_kier.strip() for r in table(data, 'DOKUMENT')
         if r.przeds == '0001' and r.zaklad == '1'}
heads = [h for h in table(data, 'NAGLOWEK') if h.przeds == '0001' and h.zaklad == '1'
         and h.data_dok is not None]
inv = [h for h in heads if h.nr_dowodu.strip() == 'FV 3/' + NOW_MY]
notes = [h for h in heads if h.nr_dowodu.strip() in ('WZ 1/' + NOW_MY, 'WZ 2/' + NOW_MY)]
assert len(inv) == 1 and len(notes) == 2, (len(inv), len(notes))
inv = inv[0]
assert inv.wtorny == 1 and inv.czy_nic, (inv.wtorny, inv.czy_nic)
# The invoice holds what its notes moved: counted beside them it would count it twice.
assert abs(inv.wartosc - sum(n.wartosc for n in notes)) < 0.005, (inv.wartosc, notes)
month = inv.data_dok.strftime('%m.%Y')
boxes, final = statement_boxes(text)
want = {}
for h in heads:
    if h.data_dok.strftime('%m.%Y') != month:
        continue
    if not h.aktualny and (h.wtorny or 0) == 3 and (h.status or 0) >= 1:
        continue
    key = (h.dokument.strip(), h.data_dok.strftime('%d.%m.%Y'))
    w = want.setdefault(key, [0, 0, 0])
    if (h.wtorny or 0) == 1 and h.czy_nic:
        continue
    sign = 1 if kinds.get(h.dokument) in ('z', 'i') else -1
    net, vat = round(h.wartosc * sign, 2), round(h.kw_podatku * sign, 2)
    w[0] += net; w[1] += net + vat; w[2] += vat
assert set(want) == set(boxes), (sorted(want), sorted(boxes))
for key, sums in want.items():
    for a, b in zip(sums, boxes[key]):
        assert abs(a - b) < 0.005, (key, sums, boxes[key])
assert final
nums = final
for i in range(3):
    assert abs(nums[i] - sum(w[i] for w in want.values())) < 0.005, (nums, want)
# The invoice's row: listed, its running number marked; the notes' rows unmarked.
rows = [l for l in text.splitlines() if 'Fa ' in l and 'RAZEM' not in l
        and inv.data_dok.strftime('%d.%m.%Y') in l]
marked = [l for l in rows if re.match(r'\W\s*\d+\*', l)]
assert len(marked) == 1, [l for l in text.splitlines() if inv.data_dok.strftime('%d.%m.%Y') in l]
assert 'dokument wtórny bez ruchu magazynowego' in text, 'no note of the mark'
print('checked', len(boxes), 'day sums')
PY
echo "ok"
