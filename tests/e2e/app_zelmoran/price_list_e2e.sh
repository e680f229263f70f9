#!/usr/bin/env bash
# The printed goods price list from the main menu ("Wydruki", "Cennik towarów") on the demo data
# folder: the default layout printed to a file. An outside reader (python3-dbf) then reads the
# goods table: every goods card of the branch has its row, and its net sale prices 1 to 3 are
# the prices stored on the card (the demo's cards keep net prices in the home currency).
# Usage: price_list_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys End Up Up Up
keys Enter
wait_for "Cennik towarów"
keys Down
keys Enter
wait_for "Cennik"
settled
print_to_file "CENE2E.TXT"
report="$rep/CENE2E.TXT"
wait_report "$report"
settled
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the price list does not agree with the goods: $(head -c 3000 "$report")"
import re, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, report = sys.argv[1], sys.argv[2]
t = dbf.Table(data + '/STAN_MAG.dbf', codepage='cp852')
t.open()
cards = [r for r in t if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1'
         and r.filt == '11']
text = open(report, 'rb').read().decode('cp852', 'replace')
rows = {}
for line in text.splitlines():
    cells = line.split()
    if cells and re.match(r'^[A-Z]\d{6}$', cells[0]):
        try:
            nums = [float(c) for c in cells[-6:]]
        except ValueError:
            continue
        rows.setdefault(cells[0], []).append(nums)
assert sum(len(v) for v in rows.values()) == len(cards), (len(rows), len(cards))
checked = 0
for c in cards:
    mat = c.material.strip()
    assert mat in rows, mat
    if c.czy_brut or c.waluta.strip() not in ('', 'PLN', 'PLZ'):
        continue
    want = [round(c.cena1, 2), round(c.cena2, 2), round(c.cena3, 2)]
    assert any(all(abs(a - b) < 0.005 for a, b in zip(r[:3], want)) for r in rows[mat]), \
        (mat, want, rows[mat])
    checked += 1
assert checked, 'no card with net prices'
print('checked', checked, 'cards of', len(cards))
PY
echo "ok"
