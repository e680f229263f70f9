#!/usr/bin/env bash
# A purchase in euro on a fresh demo folder. The suite's administration adds the currency kinds
# first (e2e_import_kind with "currency": the purchase "Pe ", the supplier's invoice "Fe " and
# the return "Ze ", in EUR at the average rate). A purchase of kind Pe from the first supplier, the
# supplier's invoice "EF 7/2026" of kind Fe, 3 A000005 at 10.00 euro: the item form shows the
# currency layout ("Cena zakupu (EUR):", "Bonifikata ind.:", "Cena z bon. (EUR):", "Cena
# zak.:", "Cena z bonifikatą:") and the price in złoty at the rate of the day before the
# purchase. The purchase opened again from the register shows its item's prices only, the
# złoty price again at the stored rate record's rate. A return of 1 to the supplier in euro
# ("Ze ", with the euro correction kind "Ke " and the purchase as the corrected invoice) is
# entered by the złoty price, its price in euro 10.00 from the rate. An outside reader
# (python3-dbf) finds both headers in EUR naming that rate record and the items at the złoty
# price (the return's also at 10.00 euro).
# Usage: warehouse_currency_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_import_kind>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
import_kind="$4"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

"$import_kind" "$cfg" 0001 1 currency || e2e_fail "the currency kinds were not added"

# The euro's average rate of the latest day before today in the currency table, and 10.00
# euro at it in złoty.
zloty="$("$PY" - "$data" <<'PY'
import datetime, sys
from warehouse_checks import table
eur = max((r for r in table(sys.argv[1], 'WALUTY') if r.waluta.strip() == 'EUR'
           and r.data < datetime.date.today()), key=lambda r: r.data)
print('%.2f' % round(10 * eur.kurs_sred + 1e-9, 2))
PY
)"

# The price row of the item form holding the texts, one after another, with anything between.
form_row() {
  local pattern="" text
  for text in "$@"; do pattern+="*$text"; done
  local shot
  e2e_look
  [[ "$shot" == $pattern* ]] || e2e_fail "the item form lacks: $*"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_new_document_menu
keys Z # "Zakup"
sleep 0.3
keys Enter
purchase_first_supplier
keys Enter # the supplier
sleep 0.5
keys C-y
type_text Pe
keys Enter
wait_for "Przyjęcie walutowe"
# the date, the number and the discount percent as proposed
for _ in 1 2 3 4; do
  on_screen "Dokument obcy:" && break
  keys Enter
  sleep 0.6
done
wait_for "Dokument obcy:"
sleep 0.3
keys C-y
type_text Fe
keys Enter
wait_for "Faktura obca walutow"
type_text "EF 7/2026"
keys Enter
keys Enter # KSeF number
wait_for "Data wystawienia dokumentu obcego:"
keys Enter
wait_for "czytnika kodów kreskowych !"
keys Enter
wait_for "Ins-Dodaj,Enter-Edycja pozycji"
keys IC
wait_for "Czy dodać nową pozycję ?"
keys T
wait_for "Towar:"
type_text A000005
keys Enter
wait_for "Stawka VAT:"
keys Enter
sleep 0.5
if on_screen "Odliczenie VAT"; then
  keys Enter
  wait_gone "Odliczenie VAT"
fi
wait_for "Cena zakupu (EUR):"
form_row "Cena zakupu (EUR):" "Bonifikata ind.:" "Cena z bon. (EUR):" "Cena zak.:" \
  "Cena z bonifikatą:" "Ilość:"
type_text "10.00"
keys Enter
wait_for "Cena zak.:  $(printf '%15s' "$zloty")"
type_text 3
sleep 0.4
keys Enter
to_item_browse
keys C-w
finish_save

# The purchase again from the register: its item's prices shown, the złoty price at the rate
# of the stored rate record.
wait_for "PE 1/${E2E_NOW_MY}"
keys Enter
wait_for "Czy dokonać edycji dokumentu ?"
keys T
for ((i = 0; i < 40; i++)); do
  on_screen "Ins-Dodaj,Enter-Edycja pozycji" && break
  keys Enter
  sleep 0.5
done
wait_for "Ins-Dodaj,Enter-Edycja pozycji"
settled
for ((i = 0; i < 10; i++)); do
  on_screen "Stawka VAT:" && break
  keys Enter # the item
  sleep 0.8
done
wait_for "Stawka VAT:"
keys Enter
sleep 0.5
if on_screen "Odliczenie VAT"; then
  keys Enter
  wait_gone "Odliczenie VAT"
fi
wait_for "Cena z bonifikatą:"
form_row "Cena zakupu:" "$zloty" "Cena z bonifikatą:" "$zloty"
# The item, then the document left unchanged.
for ((i = 0; i < 40; i++)); do
  settled
  on_screen "Ins-Dodanie dokumentu" && break
  if on_screen "Czy zrezygnować z edycji pozycji ?" || on_screen "Czy anulować"; then
    keys T
  elif on_screen "Czy wprowadzanie nowego dokumentu ?" || on_screen "Czy kontynuować przegląd ?"; then
    keys N
  else
    keys Escape
  fi
  sleep 0.5
done
wait_for "Ins-Dodanie dokumentu"

# A return of 1 to the supplier in euro from the purchase in the register ("Korekta zak. -
# zwrot do dostawcy"): the return kind "Ze ", the supplier's correction "KE 1/2026" of the euro
# kind "Ke ", the purchase chosen with F2 as the corrected "Fe" invoice; the item is entered by
# its price in złoty, and the price in euro follows from the rate.
wait_for "PE 1/${E2E_NOW_MY}"
keys IC
wait_for "Czy dodać nowy dokument ?"
keys T
wait_for "Korekta zak. - zwrot do dostawcy"
keys Z # "Zakup", the line above the return
sleep 0.3
keys Down
sleep 0.3
keys Enter
wait_for "Zwrot do dostawcy"
purchase_first_supplier
keys Enter # the supplier
sleep 0.5
keys C-y
type_text Ze
keys Enter
wait_for "Zwrot do dostawcy wa"
for _ in 1 2 3 4; do
  on_screen "Dokument obcy:" && break
  keys Enter
  sleep 0.6
done
wait_for "Dokument obcy:"
sleep 0.3
keys C-y
type_text Ke
keys Enter
wait_for "Nr dok. obcego:"
sleep 0.3
type_text "KE 1/2026"
keys Enter
wait_for "Nr KSeF:"
keys Enter
wait_for "Dokument korygowany:"
sleep 0.3
type_text Fe
keys Enter
wait_for "Nr koryg.:"
sleep 0.3
keys F2
wait_for "Podaj okres"
keys Enter # by the documents' date
wait_for "Data dok."
keys Enter # today's
wait_for "Wybór dokumentu korygowanego (Fe) dla kontrahenta"
keys Enter
wait_for "Nr koryg.: EF 7/2026"
keys Enter
wait_for "Data:"
sleep 0.3
keys Enter
wait_for "Data wystawienia dokumentu obcego:"
keys Enter
wait_for "czytnika kodów kreskowych !"
keys Enter
wait_for "Ins-Dodaj,Enter-Edycja pozycji"
keys IC
wait_for "Czy dodać nową pozycję ?"
keys T
wait_for "Towar:"
type_text A000005
keys Enter
wait_for "Stawka VAT:"
keys Enter
sleep 0.5
if on_screen "Odliczenie VAT"; then
  keys Enter
  wait_gone "Odliczenie VAT"
fi
wait_for "Cena zakupu (EUR):"
form_row "Cena zakupu (EUR):" "Bonifikata ind.:" "Cena z bon. (EUR):" "Cena zak.:" \
  "Cena z bonifikatą:" "Ilość:"
type_text "$zloty"
keys Enter
wait_for "Cena z bon. (EUR):            10.00"
type_text 1
sleep 0.4
keys Enter
to_item_browse
keys C-w
finish_save

"$PY" - "$data" "$zloty" <<'PY' || e2e_fail "the tables do not hold the purchase in euro"
import sys
from warehouse_checks import table
data, zloty = sys.argv[1], float(sys.argv[2])
heads = [r for r in table(data, 'NAGLOWEK') if r.dokument.strip() == 'Pe']
assert len(heads) == 1, len(heads)
h = heads[0]
assert h.waluta == 'EUR' and h.dok_obcego.strip() == 'Fe', (h.waluta, h.dok_obcego)
rate = [r for r in table(data, 'WALUTY') if r.id_kurs == h.id_kurs]
assert len(rate) == 1 and round(10 * rate[0].kurs_sred + 1e-9, 2) == zloty, (h.id_kurs, zloty)
items = [(r.material.strip(), r.ilosc, round(r.cena, 2)) for r in table(data, 'POZYCJE')
         if r.odnosnik == h.odnosnik]
assert items == [('A000005', 3, zloty)], items
# The return: in euro at the same rate record, naming the corrected invoice, 1 at the złoty price.
returns = [r for r in table(data, 'NAGLOWEK') if r.dokument.strip() == 'Ze']
assert len(returns) == 1, len(returns)
z = returns[0]
assert z.waluta == 'EUR' and z.id_kurs == h.id_kurs, (z.waluta, z.id_kurs)
assert z.kzp_dokum.strip() == 'Fe' and z.kzp_numer.strip() == 'EF 7/2026', (z.kzp_dokum, z.kzp_numer)
items = [(r.material.strip(), r.ilosc, round(r.cena, 2), round(r.wcena, 2))
         for r in table(data, 'POZYCJE') if r.odnosnik == z.odnosnik]
assert items == [('A000005', 1, zloty, 10.0)], items
PY
echo "ok"
