#!/usr/bin/env bash
# The short turnover statement from the main menu ("Zestawienia", "Zestawienie obrotów") on the
# demo data folder, whose sales were made by the program's own save: the period set to the
# working month, all documents printed to a file with day sums. An outside reader (python3-dbf)
# then sums the headers of each kind and day straight from the tables: every day-sum box holds
# those sums (net, gross, VAT, signed by the kind's direction) and the final box their total.
# Usage: turnover_statement_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
short_statement_of_month "OBROTE2E.TXT"
report="$rep/OBROTE2E.TXT"
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the statement does not agree with the documents: $(head -c 3000 "$report")"
import re, sys
sys.path.insert(0, sys.argv[3])
from reports_sums import statement_boxes, table
data, report = sys.argv[1], sys.argv[2]

text = open(report, 'rb').read().decode('cp852', 'replace')
# Every text in its own letters: no internal notation ("Grudzien`", "dokumento`w").
assert '`' not in text, [l for l in text.splitlines() if '`' in l][:5]
assert 'Rodzaj dokumentów' in text, 'no kind line'
m = re.search(r'Okres\s*: (\S+) \'(\d\d)', text)
assert m, 'no period line'
kinds = {r.dokument: r.oper_kier.strip() for r in table(data, 'DOKUMENT')
         if r.przeds == '0001' and r.zaklad == '1'}
boxes, final = statement_boxes(text)
assert boxes, 'no day sums'
months = {k[1][3:] for k in boxes}
assert len(months) == 1, months
month = months.pop()
want = {}
for h in table(data, 'NAGLOWEK'):
    if h.przeds != '0001' or h.zaklad != '1' or h.data_dok is None:
        continue
    if h.data_dok.strftime('%m.%Y') != month:
        continue
    if not h.aktualny and (h.wtorny or 0) == 3 and (h.status or 0) >= 1:
        continue
    sign = 1 if kinds.get(h.dokument) in ('z', 'i') else -1
    key = (h.dokument.strip(), h.data_dok.strftime('%d.%m.%Y'))
    net, vat = round(h.wartosc * sign, 2), round(h.kw_podatku * sign, 2)
    w = want.setdefault(key, [0, 0, 0])
    w[0] += net; w[1] += net + vat; w[2] += vat
assert set(want) == set(boxes), (sorted(want), sorted(boxes))
for key, sums in want.items():
    for a, b in zip(sums, boxes[key]):
        assert abs(a - b) < 0.005, (key, sums, boxes[key])
assert final
nums = final
for i in range(3):
    assert abs(nums[i] - sum(w[i] for w in want.values())) < 0.005, (nums, want)
print('checked', len(boxes), 'day sums')
PY
echo "ok"
