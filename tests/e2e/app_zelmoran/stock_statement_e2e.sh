#!/usr/bin/env bash
# The stock statement from the main menu ("Zestawienia", "Zestawienia towarowe", "Stany
# magazynowe", the last entry) on the demo data folder, whose stock was made by the program's
# own saves: the parameters as offered (every warehouse and goods item, by warehouse and goods),
# printed to a device file. An outside reader (python3-dbf) then reads STAN_MAG: every record of
# the branch of the kind printed is a row of the statement with its quantity, and no other.
# Usage: stock_statement_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
# "Zestawienia towarowe", the last entry of "Zestawienia", holds the goods reports.
open_reports_entry "Wykazy obrotów" 11
wait_for "Dokumenty dla towarów"
# The stock statement stands two above the last entry (the turnover with recipes resolved,
# then the drug-turnover report).
keys End
keys Up
keys Up
keys Enter
wait_for "Parametry zestawienia"
wait_for "WYDRUKI"
keys End
keys Enter
settled
choose_file_device "STANE2E.TXT"
report="$rep/STANE2E.TXT"
# After the print the quantities per unit may be offered: not wanted.
for _ in $(seq 100); do
  if on_screen "Czy pokazać ilości"; then keys n; fi
  if on_screen "Ilości w poszczególnych"; then keys Escape; fi
  on_screen "WYDRUKI" && [ -s "$report" ] && break
  sleep 0.2
done
wait_for "Parametry zestawienia"
settled
keys Escape
wait_gone "Parametry zestawienia"
wait_for "Dokumenty dla towarów"
keys Escape
wait_gone "Dokumenty dla towarów"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the statement does not agree with the stock table: $(head -c 3000 "$report")"
import sys
sys.path.insert(0, sys.argv[3])
from reports_sums import table
data, report = sys.argv[1], sys.argv[2]

text = open(report, 'rb').read().decode('cp852', 'replace')
assert 'Parametry zestawienia:' in text, 'no parameter block'
kind = '0 ' if 'analityczne' in text.split('Parametry zestawienia:')[1].split('\n\n')[0] else '11'
printed = []
for line in text.splitlines():
    cells = [c.strip() for c in line.replace('\u2502', '|').strip().strip('|').split('|')]
    if len(cells) >= 5 and cells[0].isdigit():
        printed.append((int(cells[0]), cells[1], float(cells[4].replace(' ', ''))))
want = sorted((r.magazyn, r.material.strip(), round(r.ilosc, 3))
              for r in table(data, 'STAN_MAG')
              if r.przeds == '0001' and r.zaklad == '1' and r.filt == kind)
got = sorted((m, c, round(q, 3)) for m, c, q in printed)
assert want, 'no stock records'
assert got == want, ('rows differ', [x for x in want if x not in got][:5], [x for x in got if x not in want][:5])
print('checked', len(got), 'stock records of kind', repr(kind))
PY
echo "ok"
