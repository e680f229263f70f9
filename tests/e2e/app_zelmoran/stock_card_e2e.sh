#!/usr/bin/env bash
# The stock card from the main menu ("Zestawienia", "Karta magazynowa towaru") on the demo data
# folder, whose sales were made by the program's own save: the opening stock switched on in
# "Par. dod.", the default layout printed to a file for the day offered (the branch's last
# document day). An outside reader (python3-dbf) then checks every card: each row moves the
# running stock by its receipt and issue, the card opens at the lot's stock in the demo's
# snapshot with its documents since then before the day and closes with its documents up to
# the day, summed straight from the tables.
# Usage: stock_card_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys End Up Up Up Up
keys Enter
wait_for "Karta magazynowa towaru"
keys Down
keys Enter
wait_for "Wyszczególnienie obrotów dla towaru"
# "Par. dod.": the opening stock on.
keys F7
wait_for "Parametry dodatkowe karty towarowej"
keys Space
settled
keys C-w
wait_gone "Parametry dodatkowe karty towarowej"
# F10 runs; the day of the documents as offered; the device "Plik" (third) and its name.
keys F10
wait_for "Podaj okres"
keys Enter
wait_for "Data dok."
keys Enter
wait_for "Urządzenie wyjściowe"
settled
choose_file_device "KARTAE2E.TXT"
report="$rep/KARTAE2E.TXT"
for _ in $(seq 100); do [ -s "$report" ] && break; sleep 0.2; done
[ -s "$report" ] || e2e_fail "no report file"
settled
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" <<'PY' || e2e_fail "the card does not agree with the documents: $(head -c 3000 "$report")"
import re, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, report = sys.argv[1], sys.argv[2]

def table(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]

kinds = {r.dokument: (r.oper_kier.strip(), r.magazyn.strip()) for r in table('DOKUMENT')
         if r.przeds == '0001' and r.zaklad == '1'}
heads = {r.odnosnik: r for r in table('NAGLOWEK') if r.przeds == '0001' and r.zaklad == '1'}

text = open(report, 'rb').read().decode('cp852', 'replace')
# The columns' spans from the rule under the headings: goods code, name, warehouse, price,
# document symbol, number and date, receipt, issue, running stock.
lines = text.splitlines()
rule = next(l for l in lines if l.startswith('----'))
spans = [(m.start(), m.end()) for m in re.finditer(r'-+', rule)]
cards, day = {}, None
for line in lines:
    if not re.match(r'^[A-Z]\d{6} ', line):
        continue
    cell = [line[a:b].strip() for a, b in spans]
    code, mag, price = cell[0], int(cell[2]), round(float(cell[3]), 2)
    d = re.match(r'(\d\d)\.(\d\d)\.(\d{4})', cell[6])
    day = (int(d.group(3)), int(d.group(2)), int(d.group(1)))
    rec, iss, stan = float(cell[7]), float(cell[8]), float(cell[9])
    cards.setdefault((code, mag, price), []).append((rec, iss, stan))
assert cards, 'no card rows'

# Straight from the tables: the lot's stock in the snapshot the demo keeps of its cards' stock
# (the stock at the start of its day), and the lot shares of each goods item, warehouse and
# price from that day before the day and up to it, signed by the kind's direction; goods on
# other than plain sales and purchases are left out.
import glob
before, upto, other = {}, {}, set()
snap_day = None
for f in glob.glob(data + '/STAN2DZ/*.dbf'):
    t = dbf.Table(f, codepage='cp852')
    t.open()
    for r in t:
        if dbf.is_deleted(r) or r.zaklad != '1' or r.filt != '0 ':
            continue
        key = (r.material.strip(), r.magazyn, round(r.cena, 2))
        before[key] = before.get(key, 0) + r.ilosc
        upto[key] = upto.get(key, 0) + r.ilosc
        snap_day = (r.data_st.year, r.data_st.month, r.data_st.day)
assert snap_day, 'no snapshot of the demo stock'

for p in table('POZYCJE'):
    h = heads.get(p.odnosnik)
    if p.przeds != '0001' or p.zaklad != '1' or h is None or not h.aktualny or h.czy_nic:
        continue
    if not p.nr_poz.strip():
        continue
    oper, mag = kinds.get(h.dokument, ('', ''))
    key = (p.material.strip(), p.magazyn, round(p.cena, 2))
    if mag != '3' or oper not in ('s', 'z') or (h.wtorny or 0) in (1, 3) or (h.status or 0) > 0:
        other.add(key[0])
        continue
    q = p.il_analit if oper == 'z' else -p.il_analit
    d = (p.data_dok.year, p.data_dok.month, p.data_dok.day)
    if d < snap_day:
        continue
    if d < day:
        before[key] = before.get(key, 0) + q
    if d <= day:
        upto[key] = upto.get(key, 0) + q

checked = 0
for key, rows in cards.items():
    stan = rows[0][2] - rows[0][0] + rows[0][1]
    opening = stan
    for rec, iss, s in rows:
        stan += rec - iss
        assert abs(s - stan) < 0.000005, (key, rows)
    if key[0] in other:
        continue
    assert abs(opening - before.get(key, 0)) < 0.000005, (key, opening, before.get(key, 0))
    assert abs(stan - upto.get(key, 0)) < 0.000005, (key, stan, upto.get(key, 0))
    checked += 1
assert checked, 'no card checked'
print('checked', checked, 'cards of', len(cards))
PY
echo "ok"
