#!/usr/bin/env bash
# The goods by their turnover from the main menu ("Zestawienia", "Towary według obrotu") on the
# demo data folder, whose sales were made by the program's own save: the gathering over every
# goods card for the working month, then its printout to a file, the goods not deleted. An
# outside reader (python3-dbf) then sums each goods item's documents of that month straight
# from the tables: each printed row's turnover and receipts are those sums, every goods card of
# the branch has its row, and no card was deleted.
# Usage: stagnant_goods_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys End Up Up Up Up
keys Enter
wait_for "Towary według obrotu"
keys Down Down Down Down Down Down
keys Enter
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
keys F10
settled
keys Down Down Enter
settled
type_text "STAGE2E.TXT"
keys Enter
wait_for "Usuwać towary w trakcie działania generatora?"
keys N
report="$work/cwd/STAGE2E.TXT"
for _ in $(seq 100); do [ -s "$report" ] && grep -q "ZELMORAN" "$report" && break; sleep 0.2; done
[ -s "$report" ] || e2e_fail "no report file"
settled
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" <<'PY' || e2e_fail "the report does not agree with the documents: $(head -c 3000 "$report")"
import re, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, report = sys.argv[1], sys.argv[2]

def table(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]

text = open(report, 'rb').read().decode('cp852', 'replace')
assert re.search(r'miesi\S+: ', text), 'no month in the title'
kinds = {r.dokument: (r.oper_kier.strip(), r.magazyn.strip()) for r in table('DOKUMENT')
         if r.przeds == '0001' and r.zaklad == '1'}
heads = {r.odnosnik: r for r in table('NAGLOWEK') if r.przeds == '0001' and r.zaklad == '1'}
month = max(h.data_dok.strftime('%Y%m') for h in heads.values() if h.data_dok is not None)
moved, received, other = {}, {}, set()
for p in table('POZYCJE'):
    h = heads.get(p.odnosnik)
    if p.przeds != '0001' or p.zaklad != '1' or h is None or not h.aktualny:
        continue
    if p.magazyn != 1 or p.data_dok is None or p.data_dok.strftime('%Y%m') != month:
        continue
    oper, mag = kinds.get(h.dokument, ('', ''))
    mat = p.material.strip()
    if mag != '3' or oper not in ('s', 'z'):
        other.add(mat)
        continue
    if p.nr_poz == '    0' or not p.nr_poz.strip():
        continue
    q = p.ilosc if oper == 'z' else -p.ilosc
    moved[mat] = moved.get(mat, 0) + q
    if q > 0:
        received[mat] = received.get(mat, 0) + q
cards = [c for c in table('STAN_MAG') if c.przeds == '0001' and c.zaklad == '1' and c.filt == '11']
rows = {}
for line in text.splitlines():
    cells = line.split()
    if len(cells) >= 7 and re.match(r'^[A-Z]\d{6}$', cells[0]) and cells[1].isdigit():
        rows[(cells[0], cells[1])] = [float(c) for c in cells[2:7]]
assert len(rows) == len(cards), (len(rows), len(cards))
checked = 0
for (mat, mag), (obrot, w_r, w_s, w_z, przych) in rows.items():
    if mag != '1' or mat in other:
        continue
    assert abs(obrot - moved.get(mat, 0)) < 0.000005, (mat, obrot, moved.get(mat, 0))
    assert abs(przych - received.get(mat, 0)) < 0.000005, (mat, przych, received.get(mat, 0))
    checked += 1
assert any(moved.get(m) for (m, g) in rows if g == '1' and m not in other), 'no goods with documents'
assert 'Nie skasowany' not in text and 'Skasowany' not in text
print('checked', checked, 'goods')
PY
echo "ok"
