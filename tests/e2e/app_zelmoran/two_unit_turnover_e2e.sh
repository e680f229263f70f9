#!/usr/bin/env bash
# The two-unit turnover report from the main menu ("Zestawienia", "Obroty w 2 jednostkach miary")
# on the demo data folder, whose sales were made by the program's own save, with one goods
# additional datum of the unit kind defined for the branch. First without a unit chosen the run
# is refused; then the datum is chosen as the unit, no divisor, the period set to the working
# month and the default layout printed to a file. An outside reader (python3-dbf) then sums each
# goods item's documents of that month straight from the tables: the printed turnover is that
# sum, its purchase value the turnover at the purchase price; no goods item holds a unit datum,
# so no converter joins the units and the quantity in the additional unit is 0. The choice of
# the unit is kept for the branch.
# Usage: two_unit_turnover_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
"$fixture" "$cfg" 0001 1 unit "Jednostka zbiorcza" || e2e_fail "the definition was not written"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Obroty w 2 jednostkach miary" 5
wait_for "GENEROWANIE ZESTAWIENIA"
# The run row without a unit: refused.
keys Down Down Down Down Down Down
keys Enter
wait_for "Nie wybrano dodatkowej danej dla jednostki mairy."
keys Enter
wait_gone "Nie wybrano dodatkowej danej"
settled
# The cursor is on the unit row: the datum (second entry) as the unit.
keys Enter
wait_for "Dodatkowa dana dla jednostki miary"
keys Down
keys Enter
wait_gone "Dodatkowa dana dla jednostki miary"
settled
keys Enter
wait_for "Przelicznik dla dod. jednostki miary"
# No divisor: the list left with Esc.
keys Escape
wait_gone "Przelicznik dla dod. jednostki miary"
settled
# The period: a month, the working month as offered (the cursor is on the run row: up to it).
keys Up Up Up Up Up
keys Enter
pick_working_month
keys Down Down Down Down
keys Enter
wait_for "Chcesz wybrać daną?"
keys Enter   # no: without a divisor
wait_for "Obroty towarów w 2 jednostkach miary"
settled
print_to_file "O2JE2E.TXT"
report="$rep/O2JE2E.TXT"
wait_report "$report"
settled
wait_for "GENEROWANIE ZESTAWIENIA"
keys Escape
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
[ -n "$(find "$cfg" -iname 'O20001*')" ] || e2e_fail "the chosen unit was not kept"

"$PY" - "$data" "$report" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the report does not agree with the documents: $(head -c 3000 "$report")"
import re, sys
sys.path.insert(0, sys.argv[3])
from reports_sums import table, month_moves
data, report = sys.argv[1], sys.argv[2]

text = open(report, 'rb').read().decode('cp852', 'replace')
month, moved, received, other = month_moves(data)
# The rows: goods code, name, warehouse, unit, purchase price, turnover, its value at the
# purchase price, at sale price 1, the turnover in the additional unit.
rows = []
for line in text.splitlines():
    cells = line.split()
    if len(cells) >= 9 and re.match(r'^[A-Z]\d{6}$', cells[0]):
        try:
            nums = [float(c) for c in cells[-5:]]
        except ValueError:
            continue
        rows.append((cells[0], cells[-7], nums))
assert rows, 'no goods rows'
turnover = {}
for mat, mag, (cena, obr, wart_zak, wart_sp1, obr2) in rows:
    if mag != '1':
        continue
    assert abs(wart_zak - round(obr * cena, 2)) < 0.005, (mat, cena, obr, wart_zak)
    assert obr2 == 0, (mat, obr2)
    turnover[mat] = turnover.get(mat, 0) + obr
checked = 0
for mat, obr in turnover.items():
    if mat in other:
        continue
    assert abs(obr - moved.get(mat, 0)) < 0.000005, (mat, obr, moved.get(mat, 0))
    checked += 1
sold = [m for m in moved if moved[m] and m not in other and m in turnover]
assert sold, 'no goods with documents on the report'
print('checked', checked, 'goods,', len(sold), 'with documents')
PY
echo "ok"
