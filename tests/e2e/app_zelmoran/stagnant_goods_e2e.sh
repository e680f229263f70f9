#!/usr/bin/env bash
# The goods by their turnover from the main menu ("Zestawienia", "Towary według obrotu") on the
# demo data folder, whose sales were made by the program's own save: the gathering over every
# goods card for the working month, then its printout to a file, the goods not deleted. An
# outside reader (python3-dbf) then sums each goods item's documents of that month straight
# from the tables: each printed row's turnover, receipts and turnover at the lots' purchase
# prices are those sums, every goods card of the branch has its row, and no card was deleted.
# Usage: stagnant_goods_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Towary według obrotu" 6
wait_for "Generowanie zestawienia towarów wg obrotu"
settled
keys F10
wait_for "Podaj okres"
keys Down
keys Enter
wait_for "Wybierz miesiąc"
keys Enter
wait_for "Zestawienie towarów według obrotu"
settled
# F10 runs; the question of the run first, then the device "Plik" and its name.
keys F10
wait_for "Usuwać towary w trakcie działania generatora?"
keys N
wait_for "Urządzenie wyjściowe"
settled
choose_file_device "STAGE2E.TXT"
report="$rep/STAGE2E.TXT"
wait_report "$report"
settled
# The generator's screen comes back after the run; a second F10 finds the results there and
# asks first, the answer no preselected: Enter keeps them and returns to the screen.
wait_for "Generowanie zestawienia towarów wg obrotu"
keys F10
wait_for "Chcesz ponownie wykonać obliczenia?"
wait_for "W bazie tymczasowej są już wyniki obliczeń."
keys Enter
wait_for "Generowanie zestawienia towarów wg obrotu"
settled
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
assert re.search(r'miesi\S+: ', text), 'no month in the title'
month, moved, received, other = month_moves(data)
cards = [c for c in table(data, 'STAN_MAG')
         if c.przeds == '0001' and c.zaklad == '1' and c.filt == '11']
rows = {}
for line in text.splitlines():
    cells = line.split()
    if len(cells) >= 7 and re.match(r'^[A-Z]\d{6}$', cells[0]) and cells[1].isdigit():
        rows[(cells[0], cells[1])] = [float(c) for c in cells[2:7]]
assert len(rows) == len(cards), (len(rows), len(cards))
# The turnover at purchase prices of the plain sales and purchases: every line of the goods
# item, its main line and its lots' sub-lines, at the purchase price of its lot.
kinds = {r.dokument: (r.oper_kier.strip(), r.magazyn.strip(), r.vat.strip())
         for r in table(data, 'DOKUMENT') if r.przeds == '0001' and r.zaklad == '1'}
heads = {r.odnosnik: r for r in table(data, 'NAGLOWEK') if r.przeds == '0001' and r.zaklad == '1'}
at_purchase = {}
for p in table(data, 'POZYCJE'):
    h = heads.get(p.odnosnik)
    if p.przeds != '0001' or p.zaklad != '1' or h is None or not h.aktualny or h.czy_nic:
        continue
    if p.magazyn != 1 or p.data_dok is None or p.data_dok.strftime('%Y%m') != month:
        continue
    oper, mag, vat = kinds.get(h.dokument, ('', '', ''))
    if mag != '3' or oper not in ('s', 'z') or vat == '1' or not p.nr_poz.strip():
        continue
    mat = p.material.strip()
    at_purchase[mat] = at_purchase.get(mat, 0) + (1 if oper == 'z' else -1) * p.il_analit * p.cena
checked = 0
for (mat, mag), (obrot, w_r, w_s, w_z, przych) in rows.items():
    if mag != '1' or mat in other:
        continue
    assert abs(obrot - moved.get(mat, 0)) < 0.000005, (mat, obrot, moved.get(mat, 0))
    assert abs(przych - received.get(mat, 0)) < 0.000005, (mat, przych, received.get(mat, 0))
    assert abs(w_z - at_purchase.get(mat, 0)) < 0.006, (mat, w_z, at_purchase.get(mat, 0))
    checked += 1
assert any(at_purchase.get(m) for (m, g) in rows if g == '1' and m not in other), 'no purchase values'

assert any(moved.get(m) for (m, g) in rows if g == '1' and m not in other), 'no goods with documents'
assert 'Nie skasowany' not in text and 'Skasowany' not in text
print('checked', checked, 'goods')
PY
echo "ok"
