#!/usr/bin/env bash
# The monthly issues per goods item from the main menu ("Zestawienia", "Rozchody miesięczne
# towarów") on the demo data folder, whose sales were made by the program's own save: the
# working month as the first and the last month, the default layout printed to a device file.
# An outside reader (python3-dbf) then sums each goods item's sales of that month straight from
# the tables: the quantity printed on the goods item's month row is that sum.
# Usage: goods_monthly_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
# The monthly issues, the third entry of the goods reports, over the working month.
open_goods_monthly_report 2
wait_for "Porządek:"
print_to_file "MIESE2E.TXT"
report="$rep/MIESE2E.TXT"
wait_report "$report"
settled
close_goods_reports
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the report does not agree with the documents: $(head -c 3000 "$report")"
import re, sys
sys.path.insert(0, sys.argv[3])
from reports_sums import month_moves
data, report = sys.argv[1], sys.argv[2]

text = open(report, 'rb').read().decode('cp852', 'replace')
month, moved, received, other = month_moves(data)
# The rows: goods code, goods type, month name, quantity, net value.
printed = {}
for line in text.splitlines():
    cells = line.split()
    if len(cells) >= 4 and re.match(r'^[A-Z]\d{6}$', cells[0]):
        try:
            printed[cells[0]] = float(cells[-2])
        except ValueError:
            continue
assert printed, 'no goods rows'
checked = 0
for mat, qty in printed.items():
    if mat in other:
        continue
    issued = received.get(mat, 0) - moved.get(mat, 0)
    assert abs(qty - issued) < 0.000005, (mat, qty, issued)
    checked += issued > 0
assert checked, 'no goods with sales on the report'
print('checked', checked, 'goods with sales of', month)
PY
echo "ok"
