#!/usr/bin/env bash
# The partner's variant of the monthly goods turnover ("Zestawienia towarowe", "Obroty miesięczne
# towarów", "Raport KP") on the demo data folder, whose sales were made by the program's own
# save; a sales invoice of one M000013 to AGRO15 is made and saved through the program first, so
# the working month has documents of two customers. Then the script writes the exchange's
# settings files of the enterprise ("KP\KP.xpf", "KP\KP_1.xpf") and its stored customer
# selection ("KP\SEL_KNTR.XKP": short name = the short name of the customer with the most items
# of the working month), in the memory-file layout the program reads. The working month is
# printed to a device file; an outside reader (python3-dbf) then sums each goods item's receipts
# less issues of that month over the documents of the selected customer only: the quantity
# printed on the goods item's row is that sum, and for some goods (M000013 at least) it differs
# from the sum over every customer.
# Usage: goods_turnover_kp_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
chosen="$work/chosen.txt"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"

# The sale: 1 M000013 to AGRO15 at its proposed price.
new_invoice_to_discount_question
keys Enter
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"
settled
type_text "M000013"
keys Enter
wait_for "Naz. Deska sosnowa 13"
type_text "1"
sleep 0.4 # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "% bon."
keys Enter
keys Enter
settled
save_invoice
leave_register

# The settings and the selection, written as the exchange's parameter screens keep them.
"$PY" - "$data" "$REPORTS_PY_DIR" >"$chosen" <<'PY' || e2e_fail "the settings could not be written"
import os, struct, sys
sys.path.insert(0, sys.argv[2])
from reports_sums import table, month_moves

data = sys.argv[1]


def memfile(path, variables):
    """A memory file: per variable a 32-byte header (name, type letter with its high bit,
    length) and the value; 0x1A at the end."""
    out = b''
    for name, value in variables:
        head = name.upper().encode('ascii').ljust(11, b'\0')[:11]
        if isinstance(value, bool):
            out += head + b'\xcc' + b'\0' * 4 + bytes([1, 0]) + b'\0' * 14 + bytes([int(value)])
        elif isinstance(value, (int, float)):
            out += head + b'\xce' + b'\0' * 4 + bytes([10, 0]) + b'\0' * 14
            out += struct.pack('<d', float(value))
        else:
            raw = value.encode('cp852') + b'\0'
            out += head + b'\xc3' + b'\0' * 4 + bytes([len(raw) & 0xFF, len(raw) >> 8])
            out += b'\0' * 14 + raw
    with open(path, 'wb') as f:
        f.write(out + b'\x1a')


month = month_moves(data)[0]
heads = {r.odnosnik: r for r in table(data, 'NAGLOWEK')
         if r.przeds == '0001' and r.zaklad == '1' and r.aktualny and r.data_dok is not None
         and r.data_dok.strftime('%Y%m') == month}
short = {r.kontrahent: r.skrot.strip() for r in table(data, 'KONTRAHE') if r.przeds == '0001'}
items = {}
for p in table(data, 'POZYCJE'):
    h = heads.get(p.odnosnik)
    if h is not None and p.przeds == '0001' and h.kontrahent in short and short[h.kontrahent]:
        items[h.kontrahent] = items.get(h.kontrahent, 0) + 1
assert len(items) > 1, ('fewer than two customers with documents in', month, items)
name = short[max(items, key=lambda k: (items[k], k))]
folder = os.path.join(data, 'KP')
os.makedirs(folder, exist_ok=True)
memfile(os.path.join(folder, 'KP.xpf'), [('kp_init', True), ('kp_oddzial', '1')])
memfile(os.path.join(folder, 'KP_1.xpf'), [('kz_grkomp', ''), ('kz_grkon', '')])
# The selection's brackets are kept as the characters 16 and 17.
selection = 'COLUMN_MEETS(1,"=","%s")' % name
memfile(os.path.join(folder, 'SEL_KNTR.XKP'),
        [('r_selekcji', selection.replace('(', '\x10').replace(')', '\x11'))])
print(name)
PY

# The monthly turnover, the sixth entry of the goods reports, over the working month.
open_goods_monthly_report 5
# The kind of printout: the partner's report, the second choice.
wait_for "Wybierz rodzaj wydruku"
keys Right
settled
keys Enter
wait_for "Porządek:"
print_to_file "KPE2E.TXT"
report="$rep/KPE2E.TXT"
wait_report "$report"
settled
close_goods_reports
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" "$REPORTS_PY_DIR" "$(cat "$chosen")" <<'PY' || e2e_fail "the report does not agree with the selected customer's documents: $(head -c 3000 "$report")"
import re, sys
sys.path.insert(0, sys.argv[3])
from reports_sums import table, month_moves
data, report, name = sys.argv[1], sys.argv[2], sys.argv[4]

text = open(report, 'rb').read().decode('cp852', 'replace')
# The selection's short name is compared as a prefix, without regard to letter case.
selected = {r.kontrahent for r in table(data, 'KONTRAHE')
            if r.przeds == '0001' and r.skrot.strip().upper().startswith(name.upper())}
everyone = {r.kontrahent for r in table(data, 'KONTRAHE') if r.przeds == '0001'}
month, moved, _, other = month_moves(data, everyone)
chosen, _, other_chosen = month_moves(data, selected)[1:]
assert month_moves(data)[0] == month, 'the working month has no document of a customer'
assert moved.get('M000013') == -1, ('the sale to AGRO15 is not in the tables', moved)
# The rows: goods code, goods type, month name, quantity, net value.
printed = {}
for line in text.splitlines():
    cells = line.split()
    if len(cells) >= 4 and re.match(r'^[A-Z]\d{6}$', cells[0]):
        try:
            printed[cells[0]] = float(cells[-2])
        except ValueError:
            continue
assert printed, 'no goods rows'
summed = differs = 0
for mat, qty in printed.items():
    if mat in other or mat in other_chosen:
        continue
    expected = chosen.get(mat, 0)
    assert abs(qty - expected) < 0.000005, (mat, qty, expected)
    summed += expected != 0
    differs += abs(moved.get(mat, 0) - expected) > 0.000005
assert summed, 'no goods of the selected customer on the report'
assert differs, 'the report does not differ from the one of every customer'
print('checked', summed, 'goods of', name, 'in', month, ';', differs, 'differ from all customers')
PY
echo "ok"
