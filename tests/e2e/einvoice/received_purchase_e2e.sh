#!/usr/bin/env bash
# Goods receipts made from received e-invoices whose values the goods cards do not give: four
# FA(3) files (tests/tax/ksef/received) are read into the register of a fresh demo folder.
# - A correction (KOR/3/2026 of the invoice FA/70/2025, 48 units lowered to 36) is no receipt of
#   both its rows: while the purchase of FA/70/2025 is not in the program, it is refused, saying
#   so. Once that purchase (48 at 2.70, 23 %) is copied and saved, Enter on the correction offers
#   the purchase corrections and opens the return to the supplier with the correction's number
#   and KSeF number and the corrected invoice in its header; 12 units given back at 2.70 are
#   saved as the return naming FA/70/2025, with its item and the negated VAT register entry,
#   and the correction's row is marked copied.
# - A purchase of T000001 (its card at 8 %) at 5 % is copied into the receipt and abandoned: the
#   lot made for its price is gone again. Copied once more and saved, the receipt, its item and
#   the purchase VAT register carry the invoice's 5 % (853.00 net, 42.65 VAT), its line window
#   showing and keeping the 5 %; the invoice's payment form (a transfer, FA(3)'s 6) is the
#   purchase's and its settlement's "Przelew", through the demo's payment-form map.
# - A purchase in EUR at 4.2350 (2 of A000005 at 414.00 EUR) is saved as 3 506.58 PLN net with
#   806.51 VAT, not as the euro amounts.
# - A złoty purchase of 1000 A000005 at 0.045 (45.00, 23 %), one at "np I", the not-taxable
#   code of the program's own e-invoices, and 3 of a value of 100.00 without a unit price, is
#   saved at the invoice's 165.00 net and 33.35 VAT, not at the rounded price's 50.00 and 11.50;
#   the 3 come in at 100.00 / 3 = 33.33 into a lot of that price, not at 0.
# An outside reader (python3-dbf) checks NAGLOWEK, POZYCJE, VAT and STAN_MAG.
# Usage: received_purchase_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/../app_zelmoran/e2e_lib.sh"
source "$(dirname "$0")/einvoice_lib.sh"
e2e_setup "$@"
# The item entry of a warehouse document (item, price).
source "$(dirname "$0")/../app_zelmoran/warehouse_e2e_lib.sh"

data="$cfg/P0001"
PY=/usr/bin/python3
received="$(cd "$(dirname "$0")/../../tax/ksef/received" && pwd)"

# The lots of T000001 in warehouse 1 (price and quantity).
lots_of() {
  "$PY" - "$data" "$1" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
print(sorted((round(r.cena, 2), r.ilosc) for r in t if not dbf.is_deleted(r) and
             r.material.strip() == sys.argv[2] and r.magazyn == 1 and r.filt == '0 '))
PY
}

# The files with the enterprise's NIP and the barcodes of T000001 and A000005 put in.
"$PY" - "$data" "$received" <<'PY'
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, src = sys.argv[1:3]
p = dbf.Table(os.path.join(data, '..', 'PRZEDS.dbf'), codepage='cp852')
p.open()
nip = ''.join(c for c in [r for r in p if r.przeds == '0001'][0].nip if c.isdigit())
p.close()
s = dbf.Table(os.path.join(data, 'STAN_MAG.dbf'), codepage='cp852')
s.open()
def card(m):
    return [r for r in s if not dbf.is_deleted(r) and r.material.strip() == m and r.filt == '11'][0]
t, a = card('T000001'), card('A000005')
assert t.vat_symbol == 'T' and a.vat_symbol == 'S', (t.vat_symbol, a.vat_symbol)
g1, g2 = t.kodpaskowy.strip(), a.kodpaskowy.strip()
s.close()
imp = os.path.join(data, 'KSEF_XML', 'Import')
os.makedirs(imp, exist_ok=True)
for name, ksef in (('correction_kor.xml', '7740001454-20260305-0A0B0C0D0E0F-10'),
                   ('purchase_corrected.xml', '7740001454-20260301-0A0B0C0D0E0F-13'),
                   ('purchase_vat5.xml', '7740001454-20260302-0A0B0C0D0E0F-11'),
                   ('purchase_eur.xml', '7740001454-20260303-0A0B0C0D0E0F-12'),
                   ('purchase_grosz.xml', '7740001454-20260304-0A0B0C0D0E0F-14')):
    text = open(os.path.join(src, name), encoding='utf-8').read()
    text = text.replace('@BUYER@', nip).replace('@GTIN1@', g1).replace('@GTIN2@', g2)
    open(os.path.join(imp, ksef + '.xml'), 'w', encoding='utf-8').write(text)
PY

# The lines copied into the receipt (the first line has its goods by barcode).
lines_into_receipt() {
  wait_for "Pozycje dokumentu KSeF $1"
  sleep 0.5
  keys C-w
  wait_for "Przepisać pozycje do tworzonego dokumentu?"
  keys T
  wait_gone "Pozycje dokumentu KSeF"
  wait_for "Ins-Dodaj,Enter-Edycja pozycji"
  if on_screen "czytnika kodów kreskowych"; then keys Enter; fi
  wait_gone "czytnika kodów kreskowych"
  wait_for "$2"
  settled
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
read_received 5
# Order 1 of the register: kind, then date: KOR/3, FA/70, FS/5, EU/9, FG/11.
wait_for "KOR/3/2026"
keys Home
keys Enter
wait_for "Skopiować dokument do modułu ZELMORAN?"
keys T
wait_for "Dokument KSeF KOR/3/2026 jest fakturą korygującą (KOR)."
on_screen "Nie znaleziono zakupu wprowadzonego z korygowanej" &&
  on_screen "faktury nr FA/70/2025 z dnia 01.03.2026 od tego dostawcy." &&
  on_screen "Wprowadź najpierw ten zakup, potem jego korektę." ||
  e2e_fail "the refusal says not what to do"
keys Enter
wait_gone "jest fakturą korygującą"
wait_for "Kopiowanie dokumentów zaimportowanych z KSeF"

# FA/70 (48 at 2.70, 23 %): copied and saved.
keys Down
settled
copy_to_lines
lines_into_receipt FA/70/2025 "2.70"
keys C-w
finish_receipt_save
settled
lots_before="$(lots_of T000001)"

# FS/5 at 5 %: copied, then abandoned.
keys Down
settled
copy_to_lines
lines_into_receipt FS/5/2026 "85.30"
on_screen "WARTOŚĆ BRUTTO:              895.65" || e2e_fail "the receipt is not at the invoice's 5 %"
[ "$(lots_of T000001)" != "$lots_before" ] || e2e_fail "the copy made no lot for the new price"
keys Escape
wait_for "Czy anulować dane ?"
keys T
wait_for "Kopiowanie dokumentów zaimportowanych z KSeF"
settled
[ "$(lots_of T000001)" = "$lots_before" ] ||
  e2e_fail "the abandoned copy left a lot: $lots_before -> $(lots_of T000001)"

# FS/5 again, saved.
copy_to_lines
lines_into_receipt FS/5/2026 "85.30"
# The line's window keeps the invoice's 5 % (the card has 8 %), and accepted as it stands the
# line stays at 5 %; its booking asks whether to change the lot's sale prices (kept).
keys Enter
wait_for "─Edycja pozycji─"
settled
on_screen "Stawka VAT: 5%" || e2e_fail "the line's window shows not the invoice's 5 %"
for ((n = 0; n < 10; n++)); do
  on_screen "$SALE_PRICES_QUESTION" && break
  on_screen "─Edycja pozycji─" || break
  keys Enter
  settled
done
wait_for "$SALE_PRICES_QUESTION"
to_item_browse
wait_gone "─Edycja pozycji─"
on_screen "WARTOŚĆ BRUTTO:              895.65" || e2e_fail "the accepted line left the invoice's 5 %"
keys C-w
finish_receipt_save
settled

# EU/9 in euro, saved.
keys Down
settled
copy_to_lines
wait_for "WARTOŚĆ NETTO:             3 506.58"
lines_into_receipt EU/9/2026 "1 753.29"
keys C-w
finish_receipt_save
settled

# FG/11 in złoty with a price of three places and a not-taxable line, saved.
keys Down
settled
copy_to_lines
wait_for "WARTOŚĆ NETTO:               165.00"
lines_into_receipt FG/11/2026 "45.00"
on_screen "WARTOŚĆ BRUTTO:              198.35" || e2e_fail "the receipt is not at the invoice's values"
keys C-w
finish_receipt_save
settled

# KOR/3 again: the return of 12 units to the supplier, of the purchase made from FA/70.
keys Up Up Up Up
settled
on_screen "Nr KSeF: 7740001454-20260305-0A0B0C0D0E0F-10" || e2e_fail "not on the correction"
keys Enter
wait_for "Skopiować dokument do modułu ZELMORAN?"
keys T
wait_for "Korekta zakupu Pz PZ "
wait_for "Korekta zak. - zwrot do dostawcy"
keys Enter
wait_for "Zwrot do dostawcy"
# The kind, the date and the number as proposed, the supplier's kind ("Ko") and the header's
# presets up to the items.
for ((n = 0; n < 20; n++)); do
  on_screen "czytnika kodów kreskowych !" && break
  on_screen "Ins-Dodaj,Enter-Edycja pozycji" && break
  if on_screen "Nr koryg.:"; then
    on_screen "Nr dok. obcego: KOR/3/2026" || e2e_fail "the correction's number is not preset"
    on_screen "Dokument korygowany: Fo" || e2e_fail "the corrected kind is not preset"
    on_screen "Nr koryg.: FA/70/2025" || e2e_fail "the corrected number is not preset"
  fi
  keys Enter
  sleep 0.6
done
if on_screen "czytnika kodów kreskowych !"; then keys Enter; fi
wait_for "Ins-Dodaj,Enter-Edycja pozycji"
sleep 0.5
item T000001 2.70 12 S
keys C-w
finish_receipt_save
keys Escape
register_left_to "Usunąć przesłane dokumenty z bazy?"
keys N
leave_import_options
back_to_main_menu
leave_program
e2e_expect_end 0

"$PY" - "$data" <<'PY' || e2e_fail "the tables do not hold the received purchases"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data = sys.argv[1]
def table(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]
heads = {h.nr_obcego.strip(): h for h in table('NAGLOWEK') if h.dokument == 'Pz '}
assert sorted(heads) == ['EU/9/2026', 'FA/70/2025', 'FG/11/2026', 'FS/5/2026'], sorted(heads)
items = table('POZYCJE')
vat = table('VAT')
def check(number, want_head, want_items):
    h = heads[number]
    got = (round(h.wartosc, 2), round(h.kw_podatku, 2), h.waluta.strip())
    assert got == want_head, (number, got)
    got = [(i.material.strip(), i.ilosc, round(i.cena, 2), i.vat_symbol, round(i.wartosc_p, 2),
            round(i.kw_podatku, 2)) for i in items if i.odnosnik == h.odnosnik]
    assert got == want_items, (number, got)
    return [r for r in vat if r.odnosnik == h.odnosnik]
rows = check('FS/5/2026', (853.00, 42.65, 'PLN'), [('T000001', 10, 85.30, 'O', 853.00, 42.65)])
# The purchase register's row: the 5 % column (the third rate column), nothing at 8 %.
assert len(rows) == 1, len(rows)
r = rows[0]
assert (r.netto3, r.vat3, r.netto2, r.vat2) == (853.00, 42.65, 0, 0), (r.netto3, r.vat3, r.netto2, r.vat2)
check('EU/9/2026', (3506.58, 806.51, 'PLN'), [('A000005', 2, 1753.29, 'S', 3506.58, 806.51)])
check('FA/70/2025', (129.60, 29.81, 'PLN'), [('T000001', 48, 2.70, 'S', 129.60, 29.81)])
check('FG/11/2026', (165.00, 33.35, 'PLN'),
      [('A000005', 1000, 0.05, 'S', 45.00, 10.35), ('A000005', 1, 20.00, 'K', 20.00, 0),
       ('A000005', 3, 33.33, 'S', 100.00, 23.00)])
# The return made from the correction: its header names the correction and the corrected
# invoice, its item is the difference, and its VAT register entry the negated sums.
import datetime
ret = [h for h in table('NAGLOWEK') if h.dokument == 'Zd ']
assert len(ret) == 1, len(ret)
z = ret[0]
got = (z.dok_obcego.strip(), z.nr_obcego.strip(), z.nr_ksef.strip(), z.kzp_dokum.strip(),
       z.kzp_numer.strip(), z.kzp_data)
assert got == ('Ko', 'KOR/3/2026', '7740001454-20260305-0A0B0C0D0E0F-10', 'Fo', 'FA/70/2025',
               datetime.date(2026, 3, 1)), got
assert z.kontrahent == heads['FA/70/2025'].kontrahent, (z.kontrahent, heads['FA/70/2025'].kontrahent)
assert (round(z.wartosc, 2), round(z.kw_podatku, 2)) == (-32.40, -7.45), (z.wartosc, z.kw_podatku)
got = [(i.material.strip(), i.ilosc, round(i.cena, 2), i.vat_symbol) for i in items
       if i.odnosnik == z.odnosnik]
assert got == [('T000001', 12, 2.70, 'S')], got
got = [(round(sum(r['netto%d' % i] for i in range(1, 11)), 2),
        round(sum(r['vat%d' % i] for i in range(1, 11)), 2)) for r in vat if r.odnosnik == z.odnosnik]
assert got == [(-32.40, -7.45)], got
kor = [r for r in table('KSEF_IMP') if r.nr_dowodu.strip() == 'KOR/3/2026']
assert len(kor) == 1 and kor[0].status == 1 and kor[0].modul == 'S', [(r.status, r.modul) for r in kor]
# The payment form the invoice names (FA(3)'s 6, a transfer) on the purchase and on its
# settlement; the euro invoice names none.
forms = {n: h.forma_plat.strip() for n, h in heads.items() if n in ('FS/5/2026', 'EU/9/2026')}
settled = {r.nr_dowodu.strip(): r.forma_plat.strip() for r in table('ROZRACH')
           if r.oper_kier == 'z' and r.nr_dowodu.strip() in forms}
assert forms == {'FS/5/2026': 'Przelew', 'EU/9/2026': ''}, forms
assert settled == forms, settled
PY
# The 12 units given back are off the lot they came in with.
case "$(lots_of T000001)" in
  *"(2.7, 36.0)"*) ;;
  *) e2e_fail "the return did not take 12 off the lot at 2.70: $(lots_of T000001)" ;;
esac
# The 3 of FG/11 priced from their value are in a lot at 33.33 (A000005 has none at 0).
case "$(lots_of A000005)" in
  *"(33.33, 3.0)"*) ;;
  *) e2e_fail "the line without a unit price is not in a lot at 33.33: $(lots_of A000005)" ;;
esac
case "$(lots_of A000005)" in
  *"(0.0, "*) e2e_fail "a lot at 0 was made: $(lots_of A000005)" ;;
esac
echo "ok"
