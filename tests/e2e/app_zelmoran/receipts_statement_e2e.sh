#!/usr/bin/env bash
# The statement of receipts from the main menu ("Zestawienia", "Zestawienie paragonów za okres")
# on the demo data folder with receipts of the till added (kind "Pa ", cash and card, this month
# and the month before, and a cash-desk document that is not a receipt): the working month, all
# receipt kinds, printed to the printer, which here is a device file. An outside reader
# (python3-dbf) then checks that the printed rows are the month's receipts and nothing else,
# each with its gross value, grouped by payment form, each group's sum and the total equal to
# the receipts', and that the run's work table is gone from the data folder.
# Usage: receipts_statement_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that adds the receipt headers.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

lpt="$work/lpt.out"
: >"$lpt"
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
this_month="$(date +%Y%m)"
prev_month="$(date -d "$(date +%Y-%m-01) -1 day" +%Y%m)"
add() { "$fixture" "$cfg" 0001 1 receipt "$@" || e2e_fail "receipt $2 was not added"; }
add "Pa " "P/1/$this_month" "${this_month}01" gotowka 100.00 23.00
add "Pa " "P/2/$this_month" "$(date +%Y%m%d)" karta 50.00 4.00
add "Pa " "P/3/$this_month" "$(date +%Y%m%d)" gotowka 10.50 0.00
add "Pa " "P/4/$prev_month" "${prev_month}15" gotowka 77.00 0.00
add "Kp " "K/5/$this_month" "${this_month}02" gotowka 999.00 0.00
before="$(find "$data" -maxdepth 1 -iname '*.dbf' | sort)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 "ZEL_PRINTER=device:$lpt" ZEL_PRINTER_CP=2
open_reports_entry "Zestawienie paragonów za okres" 8
wait_for "Symbol paragonu:"
screen_line "Symbol paragonu:" | grep -qF "Wszystkie" || e2e_fail "not all kinds: $(screen)"
keys Enter   # the period
pick_working_month
keys End
keys Enter   # "WYDRUK"
wait_for "Urządzenie wyjściowe"
keys Enter   # the printer
wait_for "Symbol paragonu:"
settled
keys Escape
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
[ -s "$lpt" ] || e2e_fail "nothing was printed"
after="$(find "$data" -maxdepth 1 -iname '*.dbf' | sort)"
[ "$before" = "$after" ] || e2e_fail "a work table was left: $(diff <(echo "$before") <(echo "$after"))"

"$PY" - "$data" "$lpt" <<'PY' || e2e_fail "the statement does not agree with the receipts: $(head -c 3000 "$lpt")"
import re, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, lpt = sys.argv[1], sys.argv[2]
text = open(lpt, 'rb').read().decode('cp852', 'replace')
m = re.search(r'Miesiąc: (\d{4})\.(\d\d)', text)
assert m, 'no month on the statement'
month = m.group(1) + m.group(2)
t = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
kinds = dbf.Table(data + '/DOKUMENT.dbf', codepage='cp852')
kinds.open(dbf.READ_ONLY)
receipt_kinds = {k.dokument for k in kinds if not dbf.is_deleted(k) and k.przeds == '0001'
                 and k.zaklad == '1' and k.oper_kier == 's' and k.magazyn == '3'
                 and k.fiskalny == '1'}
want = {}
for h in t:
    if dbf.is_deleted(h) or h.przeds != '0001' or h.zaklad != '1':
        continue
    if h.dokument in receipt_kinds and h.data_dok and h.data_dok.strftime('%Y%m') == month:
        want[h.dokument + ' ' + h.nr_dowodu.strip()] = (h.forma_plat.strip(),
                                                        round(h.wartosc + h.kw_podatku, 2))
assert want, 'no receipts in ' + month
rows, groups, total = [], {}, None
for line in text.replace('\f', '\n').splitlines():
    cells = [c.strip() for c in re.split('[|\u2502]', line)]
    if len(cells) == 8 and cells[1].isdigit():
        rows.append((cells[3], cells[5], float(cells[6])))
    s = re.search(r'Suma formy płatności: (\S+)\s*[|\u2502]\s*(-?\d+\.\d\d)', line)
    if s:
        groups[s.group(1)] = float(s.group(2))
    r = re.search(r'Razem:\s+(-?\d+\.\d\d)', line)
    if r:
        total = float(r.group(1))
got = {doc: (forma, value) for doc, forma, value in rows}
assert len(rows) == len(got), rows
assert got == want, (got, want)
assert [r[1] for r in rows] == sorted(r[1] for r in rows), 'not grouped by payment form'
for forma in {f for f, _ in want.values()}:
    assert abs(groups[forma] - sum(v for f, v in want.values() if f == forma)) < 0.005, groups
assert total is not None and abs(total - sum(v for _, v in want.values())) < 0.005, total
print('checked', len(rows), 'receipts of', month)
PY
echo "ok"
