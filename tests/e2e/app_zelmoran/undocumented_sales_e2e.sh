#!/usr/bin/env bash
# The daily statement of undocumented sales from the main menu ("Zestawienia", "Sprzedaż
# niedokumentowana") on the demo data folder: the working month, printed to the printer, which
# here is a device file, without goods names. An outside reader (python3-dbf) then checks every
# printed item against the items (POZYCJE) of the month's current "Sn " documents, each
# document's box against its items and the grand total against all of them. The posting
# questions that follow are answered no; leaving the period question ends the entry.
# Usage: undocumented_sales_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

lpt="$work/lpt.out"
: >"$lpt"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 "ZEL_PRINTER=device:$lpt" ZEL_PRINTER_CP=2
open_reports_entry "Sprzedaż niedokumentowana" 9
pick_working_month
wait_for "Urządzenie wyjściowe"
keys Enter   # the printer
wait_for "Czy drukować nazwę towaru ?"
keys N
# The posting questions, each answered no, until the period is asked again.
decline_postings_until "Podaj okres"
keys Escape
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
[ -s "$lpt" ] || e2e_fail "nothing was printed"

"$PY" - "$data" "$lpt" <<'PY' || e2e_fail "the statement does not agree with the documents: $(head -c 3000 "$lpt")"
import re, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, lpt = sys.argv[1], sys.argv[2]
text = open(lpt, 'rb').read().decode('cp852', 'replace')
days = re.findall(r'NIEDOKUMENTOWANEJ NA DZIEŃ - (\d\d)\.(\d\d)\.(\d{4})', text)
assert days, 'no document printed'
month = days[0][2] + days[0][1]
h = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
h.open(dbf.READ_ONLY)
docs = {r.odnosnik: r for r in h if not dbf.is_deleted(r) and r.przeds == '0001'
        and r.zaklad == '1' and r.dokument == 'Sn ' and r.aktualny
        and r.data_dok.strftime('%Y%m') == month}
p = dbf.Table(data + '/POZYCJE.dbf', codepage='cp852')
p.open(dbf.READ_ONLY)
want = []
for r in p:
    if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1' and r.odnosnik in docs:
        want.append((docs[r.odnosnik].data_dok, r.odnosnik, r.nr_poz, r.material.strip(),
                     round(r.wartosc_p, 2), round(r.kw_podatku, 2)))
want.sort()
assert want, 'no items in ' + month
def num(s):
    return float(s.replace(' ', ''))
rows, boxes, grand, current = [], [], None, []
for line in text.replace('\f', '\n').splitlines():
    if 'RAZEM WSZYSTKIE ZESTAWIENIA:' in line:
        grand = [num(x) for x in re.findall(r'-?[\d ]*\d\.\d\d', line.split(':', 1)[1])]
        continue
    if ' RAZEM:' in line:
        boxes.append(([num(x) for x in re.findall(r'-?[\d ]*\d\.\d\d', line.split(':', 1)[1])],
                      current))
        current = []
        continue
    cells = [c.strip() for c in re.split('[|\u2502]', line)]
    if len(cells) >= 10 and cells[1].isdigit():
        r = (cells[3], num(cells[7]), num(cells[8]), num(cells[9]))
        rows.append(r)
        current.append(r)
assert [r[0] for r in rows] == [w[3] for w in want], (rows, want)
for r, w in zip(rows, want):
    assert abs(r[1] - w[4]) < 0.005 and abs(r[3] - w[5]) < 0.005, (r, w)
    assert abs(r[2] - (w[4] + w[5])) < 0.005, (r, w)
assert len(boxes) == len(docs), (len(boxes), len(docs))
for sums, rs in boxes:
    for i in range(3):
        assert abs(sums[i] - sum(r[i + 1] for r in rs)) < 0.005, (sums, rs)
for i in range(3):
    assert abs(grand[i] - sum(r[i + 1] for r in rows)) < 0.005, (grand, rows)
print('checked', len(rows), 'items of', len(docs), 'documents of', month)
PY
echo "ok"
