#!/usr/bin/env bash
# The goods turnover report from the main menu ("Zestawienia", "Wykazy obrotów") on the demo data
# folder, whose sales were made by the program's own save: the period set to the working month,
# the default layout printed to a file. An outside reader (python3-dbf) then sums each goods
# item's documents of that month straight from the tables: the turnover quantity printed for the
# item (over its lot rows) is that sum, each row's purchase value is its turnover at its
# purchase price, and its stock is the goods item's stock on its records.
# Usage: goods_turnover_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Wykazy obrotów" 4
wait_for "Wprowadzanie parametrów"
wait_for "GENEROWANIE RAPORTU"
# The period: a month, the working month as offered.
keys Down
keys Enter
pick_working_month
# To the run row: after the period come the counterparty, the payer and the kind of turnover.
keys Down Down Down Down
keys Enter
wait_for "Wykazy obrotów"
settled
# F10 runs; the device "Plik" (third) and its name.
print_to_file "OBRGE2E.TXT"
report="$rep/OBRGE2E.TXT"
wait_report "$report"
settled
wait_for "GENEROWANIE RAPORTU"
keys Escape
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the report does not agree with the documents: $(head -c 3000 "$report")"
import re, sys
sys.path.insert(0, sys.argv[3])
from reports_sums import table, month_moves
data, report = sys.argv[1], sys.argv[2]

text = open(report, 'rb').read().decode('cp852', 'replace')
month, moved, received, other = month_moves(data)
# The rows: goods code, name, warehouse, unit, purchase price, stock, its value, turnover,
# its value at the purchase price, at sale price 1.
rows = []
for line in text.splitlines():
    cells = line.split()
    if len(cells) >= 9 and re.match(r'^[A-Z]\d{6}$', cells[0]):
        try:
            nums = [float(c) for c in cells[-6:]]
        except ValueError:
            continue
        rows.append((cells[0], cells[-8], nums))
assert rows, 'no goods rows'
stock = {}
for c in table(data, 'STAN_MAG'):
    if c.przeds == '0001' and c.zaklad == '1' and c.filt == '11' and c.magazyn == 1:
        stock[c.material.strip()] = c.ilosc
turnover, on_hand = {}, {}
for mat, mag, (cena, qty, value, obr, wart_zak, wart_sp1) in rows:
    if mag != '1':
        continue
    assert abs(value - round(qty * cena, 2)) < 0.005, (mat, cena, qty, value)
    assert abs(wart_zak - round(obr * cena, 2)) < 0.005, (mat, cena, obr, wart_zak)
    turnover[mat] = turnover.get(mat, 0) + obr
    on_hand[mat] = on_hand.get(mat, 0) + qty
checked = 0
for mat, obr in turnover.items():
    assert abs(on_hand[mat] - stock.get(mat, 0)) < 0.000005, (mat, on_hand[mat], stock.get(mat))
    if mat in other:
        continue
    assert abs(obr - moved.get(mat, 0)) < 0.000005, (mat, obr, moved.get(mat, 0))
    checked += 1
sold = [m for m in moved if moved[m] and m not in other and m in turnover]
assert sold, 'no goods with documents on the report'
print('checked', checked, 'goods,', len(sold), 'with documents')
PY
echo "ok"
