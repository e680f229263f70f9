#!/usr/bin/env bash
# A short document made and edited from the menu on a fresh demo folder ("Wprowadzanie",
# "Przegląd i edycja dokumentów", Ins, "Sprzedaż niedokumentowana"): one piece of A000005 sold on
# today's date joins the demo's statement of non-invoiced sales of the day; the statement is then
# opened again from the register (Enter, the edit confirmed, its header as it stands) and saved
# unchanged. An outside reader (python3-dbf) then finds the day's one statement holding the sale
# once, and the goods card and its lots both lower by the one piece sold: the unchanged save
# moved no stock again.
# Usage: short_document_edit_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# The stock of A000005 in warehouse 1: the card's quantity and the sum of its lots'.
stock_of_a() {
  "$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
card, lots = None, 0.0
for r in t:
    if dbf.is_deleted(r) or r.przeds != '0001' or r.zaklad != '1' or \
            r.material.strip() != 'A000005' or r.magazyn != 1:
        continue
    if r.filt.strip() == '11':
        card = r.ilosc
    else:
        lots += r.ilosc
print(card, round(lots, 5))
PY
}
before="$(stock_of_a)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_new_document_menu
keys Down
keys Enter
wait_for "Ewidencja sprzedaży niefakturowanej"
wait_for "NOWY"
# Today's date: the day's statement of the demo is there, in net prices, which the sale follows.
keys Enter
wait_for "z tą datą już istnieje"
keys Enter
wait_for "Czy podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Enter-Edycja,↓/Ins-Dodaj"
settled
add_line "A000005" "1" "BRUTTO:          237.64" "Zeszyt A5 5"
save_invoice
wait_for "Czy wprowadzanie nowych pozycji ?"
keys N
wait_gone "Czy wprowadzanie nowych pozycji ?"
wait_for "SN 2/${E2E_NOW_MY}"

# The day's statement, on which the register stands after the save, edited and saved unchanged.
keys Enter
wait_for "Czy dokonać edycji dokumentu ?"
keys T
wait_for "EDYCJA"
wait_for "Ewidencja sprzedaży niefakturowanej"
keys Enter
wait_for "Czy podpowiedź ceny z narzutem ?"
keys Enter
# The statement keeps the net prices it was made in.
wait_for "Edycja zostanie przeprowadzona wg tego samego sposobu !"
keys Enter
wait_for "Enter-Edycja,↓/Ins-Dodaj"
wait_for "A000005"
settled
save_invoice
leave_register_after_save "SN 2/${E2E_NOW_MY}"

after="$(stock_of_a)"
"$PY" - "$data" "$before" "$after" <<'PY' || e2e_fail "the tables do not hold the sale once"
import datetime, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data = sys.argv[1]
card0, lots0 = (float(x) for x in sys.argv[2].split())
card1, lots1 = (float(x) for x in sys.argv[3].split())
# One piece sold, once: the card and its lots alike.
assert card0 == lots0, (card0, lots0)
assert card1 == card0 - 1 and lots1 == lots0 - 1, (sys.argv[2], sys.argv[3])

def table(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r)]

today = datetime.date.today()
days = [r for r in table('NAGLOWEK') if r.przeds == '0001' and r.zaklad == '1'
        and r.dokument == 'Sn ' and r.data_dok == today]
assert len(days) == 1, [(r.odnosnik, r.nr_dowodu) for r in days]
h = days[0]
items = [r for r in table('POZYCJE') if r.przeds == '0001' and r.zaklad == '1'
         and r.odnosnik == h.odnosnik and r.nr_poz.strip() not in ('', '0')]
sold = [r for r in items if r.material.strip() == 'A000005']
assert [(r.ilosc, round(r.wartosc_p, 2)) for r in sold] == [(1, 193.20)], \
    [(r.nr_poz, r.ilosc, r.wartosc_p) for r in sold]
assert round(sum(r.wartosc_p for r in items), 2) == round(h.wartosc, 2), h.wartosc
assert round(sum(r.kw_podatku for r in items), 2) == round(h.kw_podatku, 2), h.kw_podatku
PY
echo "ok"
