#!/usr/bin/env bash
# The statement of documents from the main menu ("Zestawienia", "Zestawienie dokumentów") on the
# demo data folder: the invoices ("Fa ") of the working month, all of them, printed to the
# printer, which here is a device file. An outside reader (python3-dbf) then checks every printed
# row against its header in NAGLOWEK (number, net, gross and VAT), each date's foot against the
# rows above it and the grand total against all rows. The posting questions that follow are
# answered no.
# Usage: statement_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

lpt="$work/lpt.out"
: >"$lpt"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 "ZEL_PRINTER=device:$lpt" ZEL_PRINTER_CP=2
open_statement_for_month
# The kind stays "Fa ", all documents, all customers, each date on a new page: to "WYDRUKI".
screen_line "Symbol dokumentu:" | grep -qF "Fa" || e2e_fail "the kind is not Fa: $(screen)"
start_statement_of_deliveries
keys Enter   # the printer
# The posting questions, each answered no, until the parameter screen is back.
decline_postings_until "Parametry zestawienia"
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
t = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
by_nr = {}
for h in t:
    if dbf.is_deleted(h) or h.przeds != '0001' or h.zaklad != '1' or h.dokument != 'Fa ':
        continue
    by_nr[h.nr_dowodu.replace(' ', '')] = h  # printed without its blanks
text = open(lpt, 'rb').read().decode('cp852', 'replace')
num = r'-?[\d ]*\d\.\d\d'
def amounts(s):
    return [float(x.replace(' ', '')) for x in re.findall(num, s)]
rows, feet, grand, month = [], [], None, None
open_rows = []
for line in text.replace('\f', '\n').splitlines():
    m = re.search(r'ZESTAWIENIE DOKUMENT.W "Fa " NA DZIE. - (\d\d\.\d\d\.\d{4})', line)
    if m:
        month = month or m.group(1)[3:]
        continue
    if 'RAZEM WSZYSTKIE ZESTAWIENIA:' in line:
        grand = amounts(line.split('ZESTAWIENIA:')[1])
        continue
    if ' RAZEM:' in line:
        feet.append((amounts(line), open_rows))
        open_rows = []
        continue
    cells = [c.strip() for c in re.split('[|\u2502]', line)]
    if len(cells) >= 8 and cells[1].isdigit():
        r = (cells[2], cells[3], float(cells[5].replace(' ', '')), float(cells[6].replace(' ', '')),
             float(cells[7].replace(' ', '')))
        rows.append(r)
        open_rows.append(r)
assert rows, 'no rows'
assert grand, 'no grand total'
for nr, day, net, gross, vat in rows:
    h = by_nr.get(nr)
    assert h is not None, nr
    assert h.aktualny, nr
    assert h.data_dok.strftime('%d.%m.%y') == day, (nr, day)
    assert abs(h.wartosc - net) < 0.005 and abs(h.kw_podatku - vat) < 0.005, (nr, net, vat)
    assert abs(net + vat - gross) < 0.005, nr
    assert h.data_dok.strftime('%m.%Y') == month, (nr, month)
for sums, rs in feet:
    if not rs:
        continue
    for i, col in enumerate((2, 3, 4)):
        assert abs(sums[i] - sum(r[col] for r in rs)) < 0.005, (sums, rs)
for i, col in enumerate((2, 3, 4)):
    assert abs(grand[i] - sum(r[col] for r in rows)) < 0.005, (grand, rows)
print('checked', len(rows), 'rows')
PY
echo "ok"
