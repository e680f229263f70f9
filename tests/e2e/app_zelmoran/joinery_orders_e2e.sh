#!/usr/bin/env bash
# The joinery-order imports on a fresh demo folder ("Wprowadzanie", "Import zamówień
# stolarki"): the STOLCAD settings saved once from their screen (warehouse 1, goods taken off
# stock automatically), then a STOLCAD order file (two products, the first followed by an
# accessory line, for the demo customer AGRO15 by its tax number) made into a customer order
# and saved, and a STOLCAD internal-issue file (windows-1250) made into an internal issue that
# takes its goods off stock; then the WH OKNA settings
# saved and a WH OKNA order file of two windows made into a customer order and saved. An outside
# reader (python3-dbf) then finds both orders with their priced items, the goods cards the
# imports made, and the STOLCAD order number kept in the goods' codes.
# Usage: joinery_orders_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

nip="$("$PY" - "$data" <<'PY'
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
for f in os.listdir(sys.argv[1]):
    if f.upper() == 'KONTRAHE.DBF':
        t = dbf.Table(os.path.join(sys.argv[1], f), codepage='cp852')
        t.open()
        print([r.nip.strip() for r in t if r.skrot.strip() == 'AGRO15'][0])
PY
)" || e2e_fail "no tax number of AGRO15"

# The files the joinery programs left in the program's folder (the settings' folder ".\").
cat >"$work/cwd/zl15_fv.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<STOLCAD>
  <Xml><Xml_ver>2.1</Xml_ver><Encoding>UTF-8</Encoding></Xml>
  <FAKTURY><FAKTURA>
    <NAGLOWEK><NIP>$nip</NIP><NAZWA>Agro</NAZWA><NRZLEC>ZK/2026/15</NRZLEC><DATA>2026/12/01</DATA></NAGLOWEK>
    <POZYCJE>
      <POZYCJA><Symbol>OK1</Symbol><Opis>Okno dębowe 120x150</Opis><Ilosc>2</Ilosc><CenaNetto>400.25</CenaNetto><Doplata>25.00</Doplata><Vat>23</Vat><Jm>szt</Jm></POZYCJA>
      <POZYCJA><Identyf>KL</Identyf><Opis>Klamka</Opis><Ilosc>2</Ilosc><CenaNetto>15.00</CenaNetto><Doplata>0</Doplata><Vat>23</Vat><Jm>szt</Jm></POZYCJA>
      <POZYCJA><Symbol>DR1</Symbol><Opis>Drzwi sosnowe</Opis><Ilosc>1</Ilosc><CenaNetto>900.00</CenaNetto><Doplata>0</Doplata><Vat>23</Vat><Jm>szt</Jm></POZYCJA>
    </POZYCJE>
  </FAKTURA></FAKTURY>
</STOLCAD>
XML
cat >"$work/cwd/rw3_rw.xml" <<'XML'
<?xml version="1.0" encoding="windows-1250"?>
<STOLCAD>
  <Xml><Xml_ver>2.1</Xml_ver><Encoding>windows-1250</Encoding></Xml>
  <ROZCHOD><RW>
    <NAGLOWEK><NRZLEC>RW/2026/3</NRZLEC><DATA>20261201</DATA></NAGLOWEK>
    <POZYCJE>
      <POZYCJA><Identyf>A000005</Identyf><Opis>Lakier</Opis><Ilosc>2</Ilosc><Jm>szt</Jm></POZYCJA>
    </POZYCJE>
  </RW></ROZCHOD>
</STOLCAD>
XML
{
  printf 'WH OKNA\r\nZL/7/2026;\r\n\r\n\r\n\r\n;Agro Dostawy;NIP: %s\r\n' "$nip"
  printf ';ul. Polna 1\r\n;60-101 Poznan\r\n;Tel: 61 000;Fax: 61 001\r\n'
  printf ';Emial: a@agro.pl Data realizacji: 20.12.2026;WWW: agro.pl\r\n'
  for i in 11 12 13 14 15 16 17 18 19; do printf '\r\n'; done
  printf '1;Profil A;1200;1500;bialy;x;y;2;1000,50;1230,62\r\n'
  printf '2;Profil B;600;900;zloty;x;y;1;300.62;369.76\r\n'
} >"$work/cwd/okna7.txt"

# The stock of a goods item on its card in warehouse 1.
stock_card() {
  "$PY" - "$data" "$1" <<'PY'
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
for f in os.listdir(sys.argv[1]):
    if f.upper() == 'STAN_MAG.DBF':
        t = dbf.Table(os.path.join(sys.argv[1], f), codepage='cp852')
        t.open()
        print(sum(r.ilosc for r in t if not dbf.is_deleted(r) and r.filt.strip() == '11'
                  and r.material.strip() == sys.argv[2] and r.magazyn == 1))
PY
}

to_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down
  keys Enter
  wait_for "Usuwanie dokumentów"
  keys End Up Up
  keys Enter
  wait_for "Zamówienie z pliku STOLCAD"
}

# The reservation window of the order's save: opened, its edit declined, left with Ctrl+W.
reservations_seen=""
reservation_window() {
  if [ -z "$reservations_seen" ]; then keys Enter; else keys C-w; fi
  settled
}
declined() {
  keys N
  reservations_seen=1
  settled
}
# The order saved from its item editor: the formats as proposed, no change to the
# reservations.
save_order() {
  reservations_seen=""
  to_save_choice
  keys Enter
  SAVE_ANSWERS=("═Pierwszy format dokumentu═|Enter" "═Drugi format dokumentu═|Enter"
    "Czy zapisać rezerwację ?|T" "Czy dokonać edycji rezerwacji ?|@declined"
    "Rezerwacja towarów|@reservation_window" "${SAVE_ANSWERS[@]}")
  finish_save "$1"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
to_menu
# The STOLCAD settings: warehouse 1 for the order's goods, saved.
keys Down Down
keys Enter
wait_for "Parametry importu/eksportu z STOLCAD"
wait_for "Magazyn domyślny dla zamówienia:"
keys Down Down Down
type_text "1"
# Goods of the internal issue taken off stock automatically.
keys Down Down Down Down Down Down
keys Space
wait_for "Automatycznie"
keys C-w
if on_screen "Chcesz zapamiętać parametry ?"; then keys T; fi
wait_gone_past_notes "Parametry importu/eksportu z STOLCAD" \
  "Parametry importu z plików STOLCAD zostały zapamiętane !"
# The order file imported.
keys Home
keys Enter
wait_for "Wybierz plik importu"
wait_for "zl15_fv.xml"
keys Enter
wait_for "Wykonać import zamówienia z tego pliku ?"
keys T
wait_for "AGRO15"
to_items
wait_for "01/0015/ZK/26"
wait_for "02/0015/ZK/26"
save_order "Zamówienie z pliku STOLCAD"
settled

# The internal-issue file: a new internal issue of the STOLCAD kind, its item taken off the
# stock of warehouse 1, saved.
read -r stock0 <<<"$(stock_card A000005)"
keys Down
keys Enter
wait_for "Wybierz plik importu"
wait_for "rw3_rw.xml"
keys Enter
wait_for "Wykonać import zamówienia z tego pliku ?"
keys T
wait_for "Wydanie z magazynu"
for _ in 1 2 3; do keys Enter; sleep 0.3; done # kind, date, number
for ((n = 0; n < 50; n++)); do
  if on_screen "czytnika kodów kreskowych !"; then keys Enter; fi
  on_screen "Ins-Dodaj,Enter-Edycja pozycji" && break
  sleep 0.2
done
wait_for "A000005"
keys C-w
SAVE_ANSWERS=("Czy zapisać dane ?|T|!" "═Pierwszy format dokumentu═|Enter|!" "Liczba egzemplarzy|Escape|!"
  "Czy przesłać informacje do modułu|T|!" "Czy wprowadzanie nowego dokumentu ?|N|!" "${SAVE_ANSWERS[@]}")
finish_save "Zamówienie z pliku STOLCAD"
settled
read -r stock1 <<<"$(stock_card A000005)"
"$PY" -c "import sys; sys.exit(0 if round(float(sys.argv[1]) - float(sys.argv[2]), 5) == 2 else 1)" \
  "$stock0" "$stock1" || e2e_fail "the internal issue did not take 2 of A000005: $stock0 -> $stock1"

# The WH OKNA settings: warehouse 1 and the unit "szt." of the goods made, saved; then the
# order file (the first file of the folder) imported.
keys End
keys Enter
wait_for "Opcje importu zamówień"
keys Enter
wait_for "Parametry importu z WH OKNA"
wait_for "Jednostka miary:"
keys Down Down
type_text "1"
keys Down Down Down
type_text "szt."
keys C-w
if on_screen "Chcesz zapamiętać parametry ?"; then keys T; fi
wait_gone_past_notes "Parametry importu z WH OKNA" "Parametry importu z plików WH OKNA zostały zapamiętane !"
wait_for "Opcje importu zamówień"
keys Enter
wait_for "Wybierz plik importu"
wait_for "okna7.txt"
keys Enter
wait_for "Wykonać import zamówienia z tego pliku ?"
keys T
wait_for "AGRO15"
to_items
wait_for "ZL/7/2026_1"
wait_for "ZL/7/2026_2"
save_order "Opcje importu zamówień"
keys Escape
wait_gone "Opcje importu zamówień"
keys Escape
settled
keys Escape
wait_gone "Usuwanie dokumentów"
leave_program
e2e_expect_end 0

outside_reader "$data" <<'PY' || e2e_fail "the tables do not hold the imported orders"
import sys
from dbf_tables import live_rows
data = sys.argv[1]
def rows(name):
    return live_rows(data, name)
k = [r.kontrahent for r in rows('KONTRAHE') if r.skrot.strip() == 'AGRO15'][0]
orders = [r for r in rows('NAGLOWEK') if r.dokument.strip() == 'Zm' and r.kontrahent == k]
assert len(orders) == 2, len(orders)
items = {}
for r in rows('POZYCJE'):
    for o in orders:
        if r.odnosnik == o.odnosnik and r.nr_poz.strip() != '0':
            items.setdefault(o.odnosnik, []).append(
                (r.material.strip(), round(r.ilosc, 3), round(r.wartosc_p, 2)))
got = sorted(items.values())
# STOLCAD: 2 x (400.25 + 25) + the handle line 2 x 15 on the first product; the door alone.
# WH OKNA: the net values of the file's lines. The prices have decimals, so that a number read
# through a Polish station's locale (decimal comma) would lose them.
want = sorted([
    [('01/0015/ZK/26', 2.0, 880.5), ('02/0015/ZK/26', 1.0, 900.0)],
    [('ZL/7/2026_1', 2.0, 1000.5), ('ZL/7/2026_2', 1.0, 300.62)],
])
assert got == want, got
cards = {r.material.strip(): r for r in rows('STAN_MAG') if r.filt.strip() == '11'}
# The STOLCAD cards: the name from the file, the net price without the surcharge.
assert cards['01/0015/ZK/26'].nazwa_mat.strip() == 'Okno dębowe 120x150', cards['01/0015/ZK/26'].nazwa_mat
assert round(cards['01/0015/ZK/26'].cena1, 2) == 400.25, cards['01/0015/ZK/26'].cena1
assert cards['01/0015/ZK/26'].magazyn == 1
# The WH OKNA cards: services named after the window, with its description.
w = cards['ZL/7/2026_1']
assert w.grupa == 'u' and w.nazwa_mat.strip() == 'OKNO 1500x1200 Profil A', (w.grupa, w.nazwa_mat)
assert 'Nr zlecenia: ZL/7/2026' in w.opis, w.opis
assert round(w.cena1, 2) == 500.25, w.cena1
PY
echo "joinery orders: OK"
