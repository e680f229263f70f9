#!/usr/bin/env bash
# A VAT invoice made from the menu on a fresh demo folder ("Wprowadzanie", "Przegląd i edycja
# dokumentów", Ins, "Sprzedaż"): a demo customer, a header discount of 5 %, three lines at three
# VAT rates (23 %, 8 % and the exempt rate), one of them a service in its own unit, the first
# with a line discount of 10 %; the exemption reason chosen, the invoice saved. An outside reader
# (python3-dbf) then finds the header and the items in NAGLOWEK and POZYCJE with the totals the
# editor showed, the number next after the demo invoices, and the stock of the goods lower by
# the quantities sold, on the goods card and on its lot.
# Usage: sales_invoice_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# The stock of a goods item in warehouse 1: the card's quantity and its lots' quantities.
stock_of() {
  "$PY" - "$data" "$1" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
card, lots = None, []
for r in t:
    if dbf.is_deleted(r) or r.material.strip() != sys.argv[2] or r.magazyn != 1:
        continue
    if r.filt.strip() == '11':
        card = r.ilosc
    else:
        lots.append((str(r.data_fifo), r.ilosc))
print(card, sorted(lots))
PY
}
before_a="$(stock_of A000005)"
before_t="$(stock_of T000001)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home Down Down
keys Enter
wait_for "Przegląd i edycja dokumentów"
keys Enter
wait_for "FV 2/${E2E_NOW_MY}" 30
wait_for "Ins-Dodanie dokumentu"

# A new sales invoice.
keys IC
wait_for "Czy dodać nowy dokument ?"
keys T
wait_for "Sprzedaż niedokumentowana"
keys Enter
wait_for "F2-Kontr/dok,F3/F4-Kontr"
wait_for "NOWY"

# The customer from the register, then the header's fields as proposed.
keys F4
wait_for "AGRO15"
keys Enter
wait_for "Kontrahent: AGRO15"
keys Enter
wait_for "Dokument Fa"
keys Enter
wait_for "Data dostawy"
keys Enter
wait_for "3/${E2E_NOW_MY}"
keys Enter
wait_for "Wpisać podp. bonif. indywidualnej ?"
# The header discount: 5 % proposed for every line.
keys T
wait_for "% bonifikaty:"
type_text "5"
keys Enter
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"

# Line 1: A000005 (23 %), 3 pcs, its own discount of 10 %.
settled
type_text "A000005"
keys Enter
wait_for "Naz. Zeszyt A5 5"
type_text "3"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "579.60"
keys Enter
wait_for "% bon."
type_text "10"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
# The percent given ends the line (the cursor goes back to its first column): the totals show
# the price after discount, 3 x 173.88.
wait_for "NETTO:          521.64"
# Line 2: T000001 (8 %), 5 pcs at the header's 5 %.
keys Down
settled
type_text "T000001"
keys Enter
wait_for "Naz. Sok jabłkowy 1"
type_text "5"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "1 252.00"
keys Enter
wait_for "% bon."
keys Enter
# The header's percent ends the line: 5 x 237.88 more in the totals.
wait_for "NETTO:        1 711.04"
# Line 3: the service U000006 (exempt), 2 in its unit "usł.".
keys Down
settled
type_text "U000006"
keys Enter
wait_for "Naz. Doradztwo techniczne 6"
type_text "2"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "671.92"
keys Enter
wait_for "% bon."
keys Enter
# The totals the editor shows.
wait_for "NETTO:        2 349.36"
wait_for "VAT:          215.13"
wait_for "BRUTTO:        2 564.49"
keys Home
wait_for "usł."

# Saved from the end menu.
save_invoice
wait_for "FV 3/${E2E_NOW_MY}"
wait_for "2564.49"

# The invoice reopened from the register: line 2 down to 4 pieces, saved again.
keys Enter
wait_for "Czy dokonać edycji dokumentu ?"
keys T
# The invoice went to the book and the VAT register with its save: its edit is allowed.
wait_for "jest zaksięgowany !"
keys T
wait_for "EDYCJA"
wait_for "Kontrahent: AGRO15"
for want in "Dokument Fa" "Data dostawy" "3/${E2E_NOW_MY}" "Zmienić podp.bonif. indywidualnej ?" \
  "Podpowiedź ceny z narzutem ?"; do
  keys Enter
  wait_for "$want"
done
keys Enter
wait_for "Struktura stawkowa"
wait_for "U000006"
keys Home
keys Down
keys Right Right Right Right
type_text "4"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "1 001.60"
wait_for "BRUTTO:        2 307.58"
save_invoice
wait_for "2307.58"

# A return correction of it (Ins, "Korekta sp. - zwrot od odbiorcy" with the register on the
# invoice): one piece of T000001 back from the customer.
return_correction_line T000001 "Sok jabłkowy 1" 1 "Kontrahent: AGRO15" "Dokument Fk" \
  "Faktura korygująca" "FK      1/${E2E_NOW_MY}" "Wpisać podp. bonif. indywidualnej ?" \
  "Podpowiedź ceny z narzutem ?"
save_invoice
wait_for "FK 1/${E2E_NOW_MY}"
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

after_a="$(stock_of A000005)"

# Two stations issue an invoice each at the same time: both are brought to the end menu, then
# both saves are confirmed at once.
one_line_invoice() {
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
  sleep 0.4  # a digit typed in the item list waits for a scanner burst
  keys Enter
  wait_for "% bon."
  keys Enter
  keys Enter
  wait_for "BRUTTO:          148.39"
  to_save_choice
}
# Both stations start at the same moment: neither start-up shuts the other out of the tables
# (a station's start-up may take the stock register alone for a moment).
for S in a b; do
  e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_STATION=$([ $S = a ] && echo 8 || echo 9)
done
for S in a b; do wait_for "$MAIN_MENU"; done
for S in a b; do one_line_invoice; done
S=a keys Enter
S=b keys Enter
for S in a b; do
  finish_save
  keys Escape
  if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
  wait_for "$MAIN_MENU"
  keys Escape
  leave_program
  e2e_expect_end 0
done
after_t="$(stock_of T000001)"

"$PY" - "$data" "$before_a" "$after_a" "$before_t" "$after_t" <<'PY' || e2e_fail "the tables do not hold the invoice"
import ast, sys
import os
NOW_MY, PREV_MY = os.environ['E2E_NOW_MY'], os.environ['E2E_PREV_MY']
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data = sys.argv[1]

def table(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]

heads = [r for r in table('NAGLOWEK') if r.dokument.strip() == 'Fa']
numbers = sorted(r.nr_dowodu.replace(' ', '') for r in heads)
new = [r for r in heads if r.nr_dowodu.replace(' ', '') == 'FV3/' + NOW_MY]
assert len(new) == 1, numbers
h = new[0]
assert round(h.wartosc, 2) == 2111.48, h.wartosc
assert round(h.kw_podatku, 2) == 196.10, h.kw_podatku
assert round(h.bon_proc, 2) == 5.00, h.bon_proc
# The two stations' invoices: two more numbers, each once.
assert 'FV4/' + NOW_MY in numbers and 'FV5/' + NOW_MY in numbers, numbers
assert len(numbers) == len(set(numbers)) == 5, numbers

items = sorted((r for r in table('POZYCJE') if r.odnosnik == h.odnosnik), key=lambda r: r.nr_poz)
got = [(r.material.strip(), r.ilosc, round(r.cena_sp, 2), round(r.bon_proc, 2),
        round(r.cena_pobon, 2), round(r.wartosc_p, 2), round(r.kw_podatku, 2), r.vat_symbol.strip())
       for r in items]
want = [('A000005', 3, 193.20, 10.00, 173.88, 521.64, 119.98, 'S'),
        ('T000001', 4, 250.40, 5.00, 237.88, 951.52, 76.12, 'T'),
        ('U000006', 2, 335.96, 5.00, 319.16, 638.32, 0.00, 'B')]
assert got == want, got
assert round(sum(r.wartosc_p for r in items), 2) == round(h.wartosc, 2)
assert round(sum(r.kw_podatku for r in items), 2) == round(h.kw_podatku, 2)

# The VAT register: one entry of the invoice, its per-rate sums those of the items.
import glob, os
entries = []
for path in sorted({os.path.realpath(p) for p in glob.glob(data + '/../**/VAT.dbf', recursive=True)}):
    t = dbf.Table(path, codepage='cp852')
    t.open()
    entries += [r for r in t if not dbf.is_deleted(r) and r.przeds == '0001' and r.odnosnik == h.odnosnik]
assert len(entries) == 1, len(entries)
e = entries[0]
sums = sorted((round(e['netto%d' % i], 2), round(e['vat%d' % i], 2)) for i in range(1, 11)
              if e['netto%d' % i] or e['vat%d' % i])
if e.netto_zwol:
    sums = sorted(sums + [(round(e.netto_zwol, 2), 0.0)])
assert sums == sorted([(521.64, 119.98), (951.52, 76.12), (638.32, 0.0)]), sums
assert e.nr_dowodu.replace(' ', '') == 'FV3/' + NOW_MY, e.nr_dowodu

# The correction: its own number of its kind, the customer's return of one piece, negative
# totals, the corrected invoice named.
kor = [r for r in table('NAGLOWEK') if r.nr_dowodu.replace(' ', '') == 'FK1/' + NOW_MY]
assert len(kor) == 1, [r.nr_dowodu for r in table('NAGLOWEK')]
k = kor[0]
assert k.dokument.strip() == 'Fk' and k.kontrahent == h.kontrahent, (k.dokument, k.kontrahent)
assert k.wartosc < 0 and k.kw_podatku < 0, (k.wartosc, k.kw_podatku)
kitems = [r for r in table('POZYCJE') if r.odnosnik == k.odnosnik]
assert [(r.material.strip(), r.ilosc) for r in kitems] == [('T000001', 1)], kitems
assert round(sum(r.wartosc_p for r in kitems), 2) == round(-k.wartosc, 2) or \
    round(sum(r.wartosc_p for r in kitems), 2) == round(k.wartosc, 2)

# Stock: the card and its lot lower by the quantities sold (T000001: 4 sold, 1 returned).
for before, after, qty in ((sys.argv[2], sys.argv[3], 3), (sys.argv[4], sys.argv[5], 3)):
    card_b, lots_b = before.split(' ', 1)
    card_a, lots_a = after.split(' ', 1)
    assert float(card_b) - float(card_a) == qty, (before, after)
    lots_b, lots_a = ast.literal_eval(lots_b), ast.literal_eval(lots_a)
    assert sum(q for _, q in lots_b) - sum(q for _, q in lots_a) == qty, (before, after)
    # FIFO: the oldest lot gives first
    assert lots_a[0][1] == lots_b[0][1] - min(qty, lots_b[0][1]), (before, after)
PY
echo "ok"
