#!/usr/bin/env bash
# The full turnover statement from the main menu ("Zestawienia", "Zestawienie obrotów pełne",
# the last entry) on the demo data folder, whose documents were made by the program's own save:
# the default layout (one row per document: date, kind, number, customer, net, VAT and gross
# sums) printed to a file. An outside reader (python3-dbf) then reads the branch's current
# headers straight from the tables: every document has its row with the header's net and VAT,
# the gross is their sum, and the printed net sums of each day add up to the day's documents.
# Usage: full_turnover_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Zestawienie obrotów pełne" 10
wait_for "Porządek: Symbolu dokumentu"
settled
print_to_file "PELNE2E.TXT"
report="$rep/PELNE2E.TXT"
wait_report "$report"
settled
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the statement does not agree with the documents: $(head -c 3000 "$report")"
import re, sys
sys.path.insert(0, sys.argv[3])
from reports_sums import table
data, report = sys.argv[1], sys.argv[2]

text = open(report, 'rb').read().decode('cp852', 'replace')
# The rows: date, kind, number, customer name, then the net, VAT and gross sums.
rows = []
for line in text.splitlines():
    cells = line.split()
    if len(cells) >= 5 and re.match(r'^\d\d\.\d\d\.\d{4}$', cells[0]):
        try:
            net, vat, gross = (float(c) for c in cells[-3:])
        except ValueError:
            continue
        rows.append((cells[0], cells[1], net, vat, gross))
assert rows, 'no document rows'
heads = [h for h in table(data, 'NAGLOWEK')
         if h.przeds == '0001' and h.zaklad == '1' and h.aktualny and h.data_dok is not None]
want = sorted((h.data_dok.strftime('%d.%m.%Y'), h.dokument.strip(), round(h.wartosc, 2),
               round(h.kw_podatku, 2)) for h in heads)
got = sorted((d, k, n, v) for d, k, n, v, g in rows)
assert len(got) == len(want), (len(got), len(want))
for w, g in zip(want, got):
    assert w[:2] == g[:2] and abs(w[2] - g[2]) < 0.005 and abs(w[3] - g[3]) < 0.005, (w, g)
for d, k, n, v, g in rows:
    assert abs(g - round(n + v, 2)) < 0.005, (d, k, n, v, g)
days = {}
for d, k, n, v in want:
    days[d] = days.get(d, 0) + n
printed = {}
for d, k, n, v, g in rows:
    printed[d] = printed.get(d, 0) + n
for d in days:
    assert abs(days[d] - printed.get(d, 0)) < 0.005, (d, days[d], printed.get(d))
print('checked', len(rows), 'documents over', len(days), 'days')
PY
echo "ok"
