#!/usr/bin/env bash
# The demand simulation of a planned production: in "Definicja receptur" the product A000010
# gets a recipe of 2 A000005 and 1 A000007 per unit; then "Symulacja zapotrzebowania" (in
# "Zestawienia towarowe") lists 3 of A000010, picked from the goods list, and its F6 computes
# and prints the demand to a device file. An outside reader (python3-dbf) then checks each
# component's demand row against the recipe lines and the component's card in STAN_MAG: the
# quantity needed, the quantity in stock and the shortfall.
# Usage: demand_simulation_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
define_recipe_a000010
wait_gone "Definicja receptur"

# The simulation: its list starts empty and offers the ways of adding goods.
open_reports_entry "Wykazy obrotów" 11
wait_for "Dokumenty dla towarów"
for _ in $(seq 6); do keys Down; done
keys Enter
wait_for "Sposób działania:"
keys Enter # " Indywidualny "
pick 3 A000010
wait_for "Symulacja zapotrzebowania na produkty"
wait_for "Przyjęcia wew."
settled
keys Enter # the quantity of the product
settled
type_text 3
keys Enter
settled
keys F6
wait_for "Chcesz przeprowadzić symulację zapotrzebowania na towary?"
keys Enter
settled
choose_file_device "SYME2E.TXT"
report="$rep/SYME2E.TXT"
wait_report "$report" "Zapotrzebowanie na towary:"
wait_for "Symulacja zapotrzebowania na produkty"
settled
keys Escape
for _ in $(seq 50); do
  if on_screen "Chcesz wyjść z zestawienia?"; then keys Enter; break; fi
  on_screen "Dokumenty dla towarów" && break
  sleep 0.2
done
wait_for "Dokumenty dla towarów"
keys Escape
wait_gone "Dokumenty dla towarów"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the demand does not agree with the recipe and the stock: $(head -c 3000 "$report")"
import sys
sys.path.insert(0, sys.argv[3])
from reports_sums import table
data, report = sys.argv[1], sys.argv[2]

text = open(report, 'rb').read().decode('cp852', 'replace')
assert 'Zapotrzebowanie na towary:' in text, 'no demand section'
demand = text.split('Zapotrzebowanie na towary:')[1]
rows = {}
for line in demand.splitlines():
    cells = [c.strip() for c in line.replace('\u2502', '|').strip().strip('|').split('|')]
    if len(cells) >= 7 and cells[0].startswith('A0'):
        rows[cells[0]] = [float(c.replace(' ', '')) for c in cells[3:6]]
card = next(r for r in table(data, 'STAN_MAG')
            if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11'
            and r.material.strip() == 'A000010' and r.magazyn == 1)
lines = [r for r in table(data, 'SKLADNIK')
         if r.przeds == '0001' and r.zaklad == '1' and r.skladniki == card.skladniki]
assert len(lines) == 2, ('recipe lines', len(lines))
for l in lines:
    mat = l.material.strip()
    comp = next(r for r in table(data, 'STAN_MAG')
                if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11'
                and r.material.strip() == mat and r.magazyn == l.magazyn)
    need = 3 * l.ilosc
    assert mat in rows, ('no demand row', mat, sorted(rows))
    got_need, got_stock, got_short = rows[mat]
    assert abs(got_need - need) < 0.0005, (mat, got_need, need)
    assert abs(got_stock - comp.ilosc) < 0.0005, (mat, got_stock, comp.ilosc)
    assert abs(got_short - max(0.0, need - comp.ilosc)) < 0.0005, (mat, got_short)
print('checked', len(lines), 'components of A000010')
PY
echo "ok"
