#!/usr/bin/env bash
# The stock on a date from the main menu ("Zestawienia", "Stany magazynowe na dzień") on the
# demo data folder, whose sales were made by the program's own save: synthetic records, the
# default layout, printed to a file on the date offered (the branch's last document day). An
# outside reader (python3-dbf) then takes every goods item's documents after that day off its
# card's stock straight from the tables: each item's quantity on the printout is that stock
# (the demo's stock, put on its cards without documents, is kept by a snapshot before its
# documents), its price is the card's sale price 1 net and its value is the quantity at that
# price; a line "RAZEM:" under the rows sums the quantities and the values printed (the
# warehouse and the price do not add up). Lot by lot each lot shows its own stock, and the lots
# add up to the goods' cards. A date before that snapshot cannot know the stock: the report says
# so and prints nothing.
# Usage: stock_on_date_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Stany magazynowe na dzień"
wait_for "Rodzaj rekordów"
keys Enter   # "syntetyczne"
wait_for "Zestawienie stanów magazynowych na dzień"
# F10 runs; the date as offered; the device "Plik" (third) and its name.
keys F10
wait_for "Wprowadź datę zestawienia"
keys Enter
wait_for "Urządzenie wyjściowe"
choose_file_device "STDZE2E.TXT"
report="$rep/STDZE2E.TXT"
wait_report "$report" ""
settled
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
# The printout and the generator's settings went to the station's work folder: nothing was
# written in the folder the program was started in.
[ -z "$(ls -A "$work/cwd")" ] || e2e_fail "files in the start folder: $(ls -A "$work/cwd")"
ls "$rep" | grep -qi '^GENERUJ\.' || e2e_fail "no generator settings in the station's folder: $(ls -A "$rep")"

"$PY" - "$data" "$report" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the printout does not agree with the documents: $(head -c 3000 "$report")"
import re, sys, datetime
sys.path.insert(0, sys.argv[3])
from reports_sums import table
data, report = sys.argv[1], sys.argv[2]

text = open(report, 'rb').read().decode('cp852', 'replace')
m = re.search(r'na dzie\S* (\d\d)\.(\d\d)\.(\d{4})', text)
assert m, 'no date in the title'
day = datetime.date(int(m.group(3)), int(m.group(2)), int(m.group(1)))

kinds = {(r.dokument): (r.oper_kier.strip(), r.magazyn.strip()) for r in table(data, 'DOKUMENT')
         if r.przeds == '0001' and r.zaklad == '1'}
heads = {r.odnosnik: r for r in table(data, 'NAGLOWEK') if r.przeds == '0001' and r.zaklad == '1'}
# Per goods item of warehouse 1: the quantity its documents moved after the day (each
# document's own quantity, issues negative); goods touched by other than plain sales and
# purchases are left out of the comparison.
moved, other = {}, set()
for p in table(data, 'POZYCJE'):
    h = heads.get(p.odnosnik)
    if p.przeds != '0001' or p.zaklad != '1' or h is None or not h.aktualny:
        continue
    if p.magazyn != 1 or p.data_dok is None or p.data_dok <= day:
        continue
    oper, mag = kinds.get(h.dokument, ('', ''))
    mat = p.material.strip()
    if mag != '3' or oper not in ('s', 'z'):
        other.add(mat)
        continue
    if p.nr_poz == '    0' or not p.nr_poz.strip():
        continue
    moved[mat] = moved.get(mat, 0) + (p.ilosc if oper == 'z' else -p.ilosc)

stock = {r.material.strip(): r.ilosc for r in table(data, 'STAN_MAG')
         if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11' and r.magazyn == 1}
sold = {p.material.strip() for p in table(data, 'POZYCJE') if p.przeds == '0001'}
# The default layout: code, name, warehouse, quantity, sale price 1 net, value at it.
# A card priced net in zloty: its value is the quantity at its sale price 1.
net = {r.material.strip(): round(r.cena1, 2) for r in table(data, 'STAN_MAG')
       if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11' and r.magazyn == 1
       and not r.czy_brut and r.waluta.strip() in ('', 'PLN', 'PLZ')}
rows, every = {}, []
for line in text.splitlines():
    cells = line.split()
    if len(cells) >= 5 and re.match(r'^[A-Z]\d{6}$', cells[0]):
        try:
            qty, price, value = (float(c.replace(',', '.')) for c in cells[-3:])
        except ValueError:
            continue
        every.append((qty, value))
        if cells[-4] == '1':
            rows[cells[0]] = (qty, price, value)
assert rows, 'no goods rows'
# Under the rows the sums of the columns that add up: the quantity and the value (the
# warehouse and the price do not add up).
totals = [l for l in text.splitlines() if l.startswith('RAZEM:')]
assert len(totals) == 1, 'no line of the sums: ' + repr(text[-600:])
got = [float(c.replace(',', '.')) for c in totals[0].split()[1:]]
want = [round(sum(q for q, _ in every), 5), round(sum(v for _, v in every), 2)]
assert len(got) == 2 and abs(got[0] - want[0]) < 0.000005 and abs(got[1] - want[1]) < 0.005, \
    (totals[0], want)
checked = priced = 0
for mat, (qty, price, value) in rows.items():
    if mat in net:
        assert abs(price - net[mat]) < 0.005, (mat, price, net[mat])
        assert abs(value - round(qty * net[mat], 2)) < 0.005, (mat, qty, net[mat], value)
        priced += 1
    if mat in other:
        continue
    want = stock.get(mat, 0) - moved.get(mat, 0)
    assert abs(qty - want) < 0.000005, (mat, qty, want)
    checked += 1
stocked = [m for m in rows if m in sold and m not in other and stock.get(m, 0)]
assert stocked, 'no goods with stock and documents on the printout'
assert priced, 'no goods priced net on the printout'
print('checked', checked, 'goods,', len(stocked), 'with stock and documents,', priced, 'values;', totals[0].strip())
PY

# The same date lot by lot ("analityczne"), its default layout (code, name, warehouse, purchase
# price, quantity, value): each lot shows its own stock, two lots of one goods and price as
# well, so the lots of a goods item add up to its card's quantity on the synthetic printout and
# the two printouts' "RAZEM:" quantities agree.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Stany magazynowe na dzień"
wait_for "Rodzaj rekordów"
keys Down
keys Enter   # "analityczne"
wait_for "Zestawienie stanów magazynowych na dzień"
keys F10
wait_for "Wprowadź datę zestawienia"
keys Enter
wait_for "Urządzenie wyjściowe"
choose_file_device "STDZLOTS.TXT"
lots_report="$rep/STDZLOTS.TXT"
wait_report "$lots_report" ""
settled
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" "$lots_report" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the lots do not add up to the goods: $(head -c 3000 "$lots_report")"
import re, sys
sys.path.insert(0, sys.argv[4])
from reports_sums import table
data, report, lots_report = sys.argv[1:4]

def rows_of(path, qty_at):
    text = open(path, 'rb').read().decode('cp852', 'replace')
    rows = []
    for line in text.splitlines():
        cells = line.split()
        if len(cells) >= 5 and re.match(r'^[A-Z]\d{6}$', cells[0]):
            try:
                nums = [float(c.replace(',', '.')) for c in cells[-3:]]
            except ValueError:
                continue
            rows.append((cells[0], cells[-4], nums[qty_at], nums))
    totals = [l for l in text.splitlines() if l.startswith('RAZEM:')]
    assert len(totals) == 1, 'no line of the sums in ' + path
    return rows, float(totals[0].split()[1].replace(',', '.'))

cards, cards_total = rows_of(report, 0)     # quantity, price, value
lots, lots_total = rows_of(lots_report, 1)  # price, quantity, value
assert lots, 'no lot rows'
assert abs(cards_total - lots_total) < 0.000005, (cards_total, lots_total)
card_qty = {(m, w): q for m, w, q, _ in cards}
lot_sum = {}
for m, w, q, _ in lots:
    lot_sum[(m, w)] = lot_sum.get((m, w), 0) + q
for key, q in lot_sum.items():
    if key in card_qty:
        assert abs(card_qty[key] - q) < 0.000005, (key, card_qty[key], q)
# On the branch's last document day each lot holds what it holds now, two lots of one price
# each its own.
held = {}
for r in table(data, 'STAN_MAG'):
    if r.przeds == '0001' and r.zaklad == '1' and r.filt == '0 ' and r.magazyn == 1:
        held.setdefault((r.material.strip(), round(r.cena, 2)), []).append(round(r.ilosc, 5))
printed = {}
for m, w, q, nums in lots:
    if w == '1':
        printed.setdefault((m, round(nums[0], 2)), []).append(round(q, 5))
shared = [k for k, v in held.items() if len(v) > 1]
assert shared, 'no two lots of one price in the demo'
for key in shared:
    assert sorted(printed.get(key, [])) == sorted(held[key]), (key, printed.get(key), held[key])
print('lots of', len(lot_sum), 'goods add up;', len(shared), 'prices held by several lots;',
      'RAZEM', lots_total)
PY

# A date before the demo's snapshot: no snapshot serves it and the documents do not give the
# cards' stock.
rm -f "$report"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Stany magazynowe na dzień"
wait_for "Rodzaj rekordów"
keys Enter
wait_for "Zestawienie stanów magazynowych na dzień"
# The date is asked first: refused, no device is asked for.
keys F10
wait_for "Wprowadź datę zestawienia"
type_text "01012000"
settled
# A date that fills its field ends the field by itself.
on_screen "nie można poznać" || keys Enter
wait_for "nie można poznać"
wait_for "na dzień\" z 01.01.2000 lub wcześniejszego,"
keys Enter
wait_gone "nie można poznać"
settled
[ ! -s "$report" ] || e2e_fail "a report of an unknown stock was printed: $(head -c 600 "$report")"
for _ in 1 2 3; do on_screen "$MAIN_MENU" && ! on_screen "Zestawienie stanów" && break; keys Escape; settled; done
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
echo "ok"
