#!/usr/bin/env bash
# The turnover statement with recipes resolved ("Zestawienia towarowe", "Obroty z uwzględnieniem
# receptur") on the demo data folder: in "Definicja receptur" the product A000010 gets a recipe
# of 2 A000005 and 1 A000007 per unit; a purchase of 4 A000005 and a sales invoice of 1 A000010
# are made and saved through the program; the statement is run over the documents, reviewed and
# printed to a device file. An outside reader (python3-dbf) then checks the movements printed for
# the two new documents against the tables: the purchase's item, the sale's item and, for the
# sale of the recipe product, its recipe's lines times the quantity sold, each signed by the
# document's direction.
# Usage: recipe_turnover_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"
# The sales save answers of e2e_lib.sh, kept before the warehouse helpers put theirs in place.
SALE_ANSWERS=("${SAVE_ANSWERS[@]}")
source "$(dirname "$0")/warehouse_e2e_lib.sh"
WH_ANSWERS=("${SAVE_ANSWERS[@]}")

# The documents of the demo, to tell the new ones afterwards.
before="$work/heads_before.txt"
"$PY" - "$data" >"$before" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
for r in t:
    print(r.odnosnik)
PY


e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"

# The recipe: A000010 realised during an internal receipt, 2 A000005 and 1 A000007 a unit.
define_recipe_a000010
wait_gone "Definicja receptur"

# The purchase: 4 A000005 at 10.00 from the first supplier.
SAVE_ANSWERS=("${WH_ANSWERS[@]}")
new_purchase "FZ 88/2026"
item A000005 10.00 4
keys C-w
finish_save
leave_register

# The sale: 1 A000010 to AGRO15 at its proposed price.
SAVE_ANSWERS=("${SALE_ANSWERS[@]}")
new_invoice_to_discount_question
keys T
wait_for "% bonifikaty:"
keys Enter
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"
settled
add_line A000010 1
save_invoice
leave_register

# The statement: "Obroty z uwzględnieniem receptur", the last entry of "Zestawienia towarowe",
# run over every document; its review's F6 prints it to a device file.
open_reports_entry "Wykazy obrotów" 11
wait_for "Dokumenty dla towarów"
for _ in $(seq 9); do keys Down; done
keys Enter
wait_for "Zestawienie obrotów (z uwzględnieniem receptur)"
# The run over the documents lists them to a file of its own.
print_to_file "RECDOK.TXT"
wait_for "Zestawienie Obrotów (z uwzględnienie receptur)" 60
settled
keys F6
wait_for "Wydruk zestawienia obrotów (z uwzględnieniem receptur)"
print_to_file "RECE2E.TXT"
report="$rep/RECE2E.TXT"
wait_report "$report"
settled
wait_for "Zestawienie Obrotów (z uwzględnienie receptur)"
keys Escape
for _ in $(seq 50); do
  if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
  on_screen "Dokumenty dla towarów" && break
  sleep 0.2
done
wait_for "Dokumenty dla towarów"
keys Escape
wait_gone "Dokumenty dla towarów"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$report" "$before" <<'PY' || e2e_fail "the statement does not agree with the documents: $(head -c 4000 "$report")"
import re, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, report, before = sys.argv[1], sys.argv[2], sys.argv[3]

def table(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]

old = set(l.rstrip('\n') for l in open(before, encoding='cp852', errors='replace'))
heads = [h for h in table('NAGLOWEK')
         if h.przeds == '0001' and h.zaklad == '1' and h.odnosnik not in old]
assert len(heads) == 2, ('new documents', [(h.dokument, h.nr_dowodu) for h in heads])
kinds = {r.dokument: r.oper_kier.strip() for r in table('DOKUMENT')
         if r.przeds == '0001' and r.zaklad == '1'}
cards = {(r.material.strip(), r.magazyn): r for r in table('STAN_MAG')
         if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11'}
recipe_lines = table('SKLADNIK')

# Straight from the tables: per goods item, warehouse and new document the quantity moved, a
# receipt above zero and an issue below; a recipe product's item on a sale or a purchase also
# moves its recipe's lines times its quantity.
want = {}
for h in heads:
    sign = 1 if kinds[h.dokument] == 'z' else -1
    for p in table('POZYCJE'):
        if p.odnosnik != h.odnosnik or p.przeds != '0001' or p.zaklad != '1':
            continue
        if not p.nr_poz.strip() or p.nr_poz.strip() == '0':
            continue  # the lot shares of an item
        mat = p.material.strip()
        key = (mat, p.magazyn, h.dokument.strip(), h.nr_dowodu.strip())
        want[key] = want.get(key, 0) + sign * p.ilosc
        card = cards[(mat, p.magazyn)]
        if card.typ_rec in (1, 3):
            for l in recipe_lines:
                if l.przeds == '0001' and l.zaklad == '1' and l.skladniki == card.skladniki:
                    k = (l.material.strip(), l.magazyn, h.dokument.strip(), h.nr_dowodu.strip())
                    want[k] = want.get(k, 0) + sign * p.ilosc * l.ilosc
assert ('A000007', 1, 'Fa', next(h.nr_dowodu.strip() for h in heads if h.dokument.strip() == 'Fa')) in want, want

# The printout: one row per goods item, warehouse and document, in the columns that the rule
# under the headings marks (code, name, warehouse, symbol, date, number, quantity).
text = open(report, 'rb').read().decode('cp852', 'replace')
lines = text.splitlines()
rule = next(l for l in lines if l.startswith('-------------'))
spans = [(m.start(), m.end()) for m in re.finditer(r'-+', rule)]
assert len(spans) == 7, rule
numbers = {(h.dokument.strip(), h.nr_dowodu.strip()) for h in table('NAGLOWEK')
           if h.przeds == '0001' and h.zaklad == '1'}
new_docs = {(h.dokument.strip(), h.nr_dowodu.strip()) for h in heads}
got, rows = {}, 0
for line in lines:
    if not re.match(r'^[A-Z]\d{6} ', line):
        continue
    cell = [line[a:b].strip() for a, b in spans]
    doc = (cell[3], cell[5])
    assert doc in numbers, ('a printed document not in NAGLOWEK', line)
    rows += 1
    if doc in new_docs:
        key = (cell[0], int(cell[2])) + doc
        got[key] = got.get(key, 0) + float(cell[6])
assert rows, 'no rows'
for key, q in want.items():
    assert key in got, ('not printed', key, sorted(got))
    assert abs(got[key] - q) < 0.0005, (key, got[key], q)
for key in got:
    assert key in want, ('printed, not in the tables', key)
print('checked', len(want), 'movements of the two new documents')
PY
echo "ok"
