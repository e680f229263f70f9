#!/usr/bin/env bash
# A collector's data into an internal issue, on a fresh demo folder: a C8000 with application 3
# ("Wydanie wewne`trzne") is added in the register, and its data file holds one record without
# a price: 100 of A000007, whose lots in warehouse 1 are 99, 61 and 117. The FIFO price kind is
# chosen ("Ceny wg FIFO", not for all items), so the issue (Ww) gets one line per lot in the
# FIFO order of the lots (STAN_MAG order 13): the whole first lot and 1 of the second. After the
# save an outside reader (python3-dbf) finds those two lines and the lots and card lowered
# exactly by them, nothing left taken off.
# Usage: collectors_issue_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"
source "$(dirname "$0")/collectors_e2e_lib.sh"

collector_loader DANE11_1.txt 'TOWAR:,A000007,0,100\r\n'
# The lots of A000007 in warehouse 1 in their FIFO order (the date, then the price).
fifo="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
lots = sorted(((r.data_fifo or '', round(r.cena, 2), r.ilosc) for r in t
               if not dbf.is_deleted(r) and r.filt == '0 ' and r.material.strip() == 'A000007'
               and r.magazyn == 1), key=lambda x: (str(x[0]), x[1]))
print(repr([(c, q) for _, c, q in lots]))
PY
)"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
collector_added "Wydanie wewnętrzne" 2 # application 3
collector_download
wait_for "Magazyny"
keys Enter # warehouse 1
wait_for "Ceny towaru (kryterium/koszt)"
settled
keys End Enter # "Ceny wg FIFO"
wait_for "Chcesz wyliczenia tej ceny dla wszystkich pozycji?"
keys N
wait_for "Wydanie z magazynu"
for _ in 1 2 3; do keys Enter; sleep 0.3; done # kind, date, number
for ((i = 0; i < 100; i++)); do
  on_screen "RAZEM WARTOŚĆ" && break
  if on_screen "czytnika kodów kreskowych !"; then keys Enter; fi
  sleep 0.1
done
# The scanner's note may still stand over the lines when their sum is drawn: closed with Enter.
wait_past_notes 20 "A000007" "czytnika kodów kreskowych !"
collector_saved_and_left

"$PY" - "$data" "$fifo" <<'PY' || e2e_fail "the issue's lines or the stock are not as expected"
import ast, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, fifo = sys.argv[1], ast.literal_eval(sys.argv[2])
assert [q for _, q in fifo][:2] == [99.0, 61.0] or len(fifo) == 3, fifo
first, second = fifo[0], fifo[1]
heads = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
heads.open()
ww = max((r for r in heads if not dbf.is_deleted(r) and r.dokument.strip() == 'Ww'),
         key=lambda r: r.odnosnik)
items = dbf.Table(data + '/POZYCJE.dbf', codepage='cp852')
items.open()
got = sorted((r.material.strip(), round(r.cena, 2), r.ilosc) for r in items
             if not dbf.is_deleted(r) and r.odnosnik == ww.odnosnik)
want = sorted([('A000007', first[0], first[1]), ('A000007', second[0], 100 - first[1])])
assert got == want, (got, want)
t = dbf.Table(data + '/STAN_MAG.dbf', codepage='cp852')
t.open()
card, lots = None, {}
for r in t:
    if dbf.is_deleted(r) or r.material.strip() != 'A000007' or r.magazyn != 1:
        continue
    assert not r.zdjety, (r.filt, r.cena, r.zdjety)
    if r.filt == '11':
        card = r.ilosc
    else:
        lots[round(r.cena, 2)] = r.ilosc
assert card == 277 - 100, card
expected = {c: q for c, q in fifo}
expected[first[0]] = 0
expected[second[0]] = second[1] - (100 - first[1])
assert lots == expected, (lots, expected)
PY
echo "ok"
