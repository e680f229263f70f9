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
wait_for "FV 2/12/2026" 30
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
wait_for "Faktura VAT"
keys Enter
wait_for "Data dostawy"
keys Enter
wait_for "3/12/2026"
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
sleep 0.5
type_text "A000005"
keys Enter
wait_for "Naz. Zeszyt A5 5"
type_text "3"
keys Enter
wait_for "579.60"
keys Enter
wait_for "% bon."
type_text "10"
keys Enter
wait_for "173.88"
# Line 2: T000001 (8 %), 5 pcs at the header's 5 %.
keys Down
sleep 0.5
type_text "T000001"
keys Enter
wait_for "Naz. Sok jabłkowy 1"
type_text "5"
keys Enter
wait_for "1 252.00"
keys Enter
wait_for "% bon."
keys Enter
wait_for "237.88"
# Line 3: the service U000006 (exempt), 2 in its unit "usł.".
keys Down
sleep 0.5
type_text "U000006"
keys Enter
wait_for "Naz. Doradztwo techniczne 6"
type_text "2"
keys Enter
wait_for "671.92"
keys Enter
wait_for "% bon."
keys Enter
wait_for "319.16"
# The totals the editor shows.
wait_for "NETTO:         2349.36"
wait_for "VAT:          215.13"
wait_for "BRUTTO:         2564.49"
keys Home
wait_for "usł."

# Saved from the end menu ("ZAPISANIE DANYCH"): the exemption reason, the JPK marks as
# proposed, no XML file, no next document.
keys Escape
wait_for "ZAPISANIE DANYCH"
keys Up
keys Up
keys Enter
wait_for "Wybór przyczyny zwolnienia dla dokumentu" 30
keys Enter
wait_for "Oznaczenia JPK dokumentu sprzedaży" 30
keys C-w
wait_for "Chcesz utworzyć plik XML dla dokumentu?" 30
keys N
wait_for "Czy wprowadzanie nowego dokumentu ?" 30
keys N
wait_for "Ins-Dodanie dokumentu" 30
wait_for "FV 3/12/2026"
wait_for "2564.49"
keys Escape
if screen | grep -qF "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

after_a="$(stock_of A000005)"
after_t="$(stock_of T000001)"

"$PY" - "$data" "$before_a" "$after_a" "$before_t" "$after_t" <<'PY' || e2e_fail "the tables do not hold the invoice"
import ast, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data = sys.argv[1]

def table(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]

heads = [r for r in table('NAGLOWEK') if r.dokument.strip() == 'Fa']
numbers = sorted(r.nr_dowodu.replace(' ', '') for r in heads)
new = [r for r in heads if r.nr_dowodu.replace(' ', '') == 'FV3/12/2026']
assert len(new) == 1, numbers
h = new[0]
assert round(h.wartosc, 2) == 2349.36, h.wartosc
assert round(h.kw_podatku, 2) == 215.13, h.kw_podatku
assert round(h.bon_proc, 2) == 5.00, h.bon_proc

items = sorted((r for r in table('POZYCJE') if r.odnosnik == h.odnosnik), key=lambda r: r.nr_poz)
got = [(r.material.strip(), r.ilosc, round(r.cena_sp, 2), round(r.bon_proc, 2),
        round(r.cena_pobon, 2), round(r.wartosc_p, 2), round(r.kw_podatku, 2), r.vat_symbol.strip())
       for r in items]
want = [('A000005', 3, 193.20, 10.00, 173.88, 521.64, 119.98, 'S'),
        ('T000001', 5, 250.40, 5.00, 237.88, 1189.40, 95.15, 'T'),
        ('U000006', 2, 335.96, 5.00, 319.16, 638.32, 0.00, 'B')]
assert got == want, got
assert round(sum(r.wartosc_p for r in items), 2) == round(h.wartosc, 2)
assert round(sum(r.kw_podatku for r in items), 2) == round(h.kw_podatku, 2)

# Stock: the card and its lot lower by the quantities sold.
for before, after, qty in ((sys.argv[2], sys.argv[3], 3), (sys.argv[4], sys.argv[5], 5)):
    card_b, lots_b = before.split(' ', 1)
    card_a, lots_a = after.split(' ', 1)
    assert float(card_b) - float(card_a) == qty, (before, after)
    lots_b, lots_a = ast.literal_eval(lots_b), ast.literal_eval(lots_a)
    assert sum(q for _, q in lots_b) - sum(q for _, q in lots_a) == qty, (before, after)
    # FIFO: the oldest lot gives first
    assert lots_a[0][1] == lots_b[0][1] - min(qty, lots_b[0][1]), (before, after)
PY
echo "ok"
