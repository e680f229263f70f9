#!/usr/bin/env bash
# The brewery's order file and category file on a fresh demo folder ("Wprowadzanie", "Wymiana
# danych z Kompanią Piwowarską"), both fetched from the brewery's FTP server that this script
# starts on 127.0.0.1. The exchange's settings and the header's additional fields are put in
# place first (e2e_brewery_fixture). "Import zamówień KP": the order file (UTF-8, a Polish
# letter in it) picked from the server's listing becomes a customer order; an outside reader
# (python3-dbf) finds its header with the brewery's number, its line priced, its reservation
# record and the card's reserved quantity raised by it, the file in the processed-file list and
# gone from the server. The file put on the server again is listed as processed and, picked
# once more, refused (the question about the earlier order answered No): nothing changes.
# "Import kategorii KATEGORIE.csv": the category file's values in the goods' additional data.
# Usage: brewery_orders_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_brewery_fixture>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/brewery_e2e_lib.sh"
e2e_setup "$@"
fixture="$4"

data="$cfg/P0001"
PY=/usr/bin/python3
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

# A goods card of warehouse 1 with stock free, and a customer, from the demo's tables.
outside_reader "$data" >"$work/chosen" <<'PY' || e2e_fail "no goods card or customer to order"
import sys
from dbf_tables import live_rows
data = sys.argv[1]
def table(name):
    return live_rows(data, name)
cards = [r for r in table('STAN_MAG') if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11'
         and r.magazyn == 1 and r.material.strip().isalnum() and r.id_mater.strip()
         and (r.ilosc or 0) - (r.zdjety or 0) - (r.rezerwacja or 0) >= 5]
others = [r for r in table('STAN_MAG') if r.filt == '11' and r.magazyn != 1]
cards = [c for c in cards if not any(o.material == c.material for o in others)] or cards
customers = [r for r in table('KONTRAHE') if r.przeds == '0001' and r.kontrahent.strip().isdigit()]
print(cards[0].material.strip(), customers[0].kontrahent.strip())
PY
read -r goods customer <"$work/chosen"

"$fixture" "$cfg" 0001 1 header-fields || e2e_fail "the header's additional fields were not made"
"$fixture" "$cfg" 0001 1 goods-data || e2e_fail "the goods data definitions were not written"

# The brewery's FTP server, for this run only, with the order and the category file.
mkdir -p "$work/server/ORDERS" "$work/server/CATEGORIES" "$work/cwd/KP_WYM"
printf 'NR_ZAM,DATA_WYST,ID_KLIENT,NAZWA,KOD_POCZT,MIEJSCOWOSC,ULICA,NR_LOKALU,NIP,IMIE,NAZWISKO,ID_PH,TERM_REAL,UWAGI,ID_PRODUKT,ILOSC,CENA,RABAT,WSK_PROM,NR_POZ\r\n"KP-771","2024-03-07","0001_%s","Sklep \xc5\xbb\xc3\xb3\xc5\x82w","60-001","Pozna\xc5\x84","Polna","1","7770001122","Jan","Nowak","PH1","2024-03-10","","1_%s","3","12.50","10","N","1"\r\n' \
  "$customer" "$goods" >"$work/zam_771.csv"
cp "$work/zam_771.csv" "$work/server/ORDERS/"
printf 'ID_PRODUKT;ID_KAT;KATEGORIA;PRZELICZNIK_SZT;PRZELICZNIK_L\r\n1_%s;K7;Piwo jasne;20;10\r\n' \
  "$goods" >"$work/server/CATEGORIES/KATEGORIE.csv"
start_brewery_ftp
"$fixture" "$cfg" 0001 1 settings 127.0.0.1 kp Tajne-1 "$port" "$work/cwd/KP_WYM/" ||
  e2e_fail "the exchange's settings were not saved"

# The tables as the outside reader sees them: the order made from the file, its reservation
# records, the card's reserved quantity, the goods data.
state() {
  outside_reader "$data" "$goods" <<'PY'
import sys, json
from dbf_tables import live_rows
data, goods = sys.argv[1:3]
def table(name):
    return live_rows(data, name)
heads = [r for r in table('NAGLOWEK') if r.f21.strip() == 'KP-771']
refs = [h.odnosnik for h in heads]
lines = [r for r in table('POZYCJE') if r.odnosnik in refs]
zam = [r for r in table('ZAMOW') if r.odnosnik in refs]
card = [r for r in table('STAN_MAG') if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11'
        and r.magazyn == 1 and r.material.strip() == goods][0]
print(json.dumps({
    'heads': [[h.dokument, h.kontrahent.strip(), h.status, h.f22.strip(), h.f23.strip(),
               h.f24.strip(), str(h.data_dok), float(h.wartosc)] for h in heads],
    'lines': [[l.material.strip(), float(l.ilosc), float(l.cena_sp), float(l.cena_pobon),
               float(l.wartosc_p)] for l in lines],
    'zamow': [[z.material.strip(), float(z.il_zamow), float(z.il_blok)] for z in zam],
    'rezerwacja': float(card.rezerwacja or 0),
    'free': float((card.ilosc or 0) - (card.zdjety or 0)),
    'id_mater': card.id_mater.strip(),
    'data': sorted([d.nr_pola.strip(), d.wartosc.strip()] for d in table('MATERDOD')
                   if d.id_mater.strip() == card.id_mater.strip() and d.zaklad == '1'),
}))
PY
}
state >"$work/before.json" || e2e_fail "the tables could not be read before the import"

# Waits for a text while the transfer program runs; its error window fails the script.
wait_transfer() {
  for ((i = 0; i < 300; i++)); do
    on_screen "$1" && return 0
    if on_screen "Czy chcesz przeglądać zbiór z opisem błędu ?"; then
      e2e_fail "the transfer failed: $(cat "$work/cwd/FTP/LOGS/QXFTP.ERR" 2>/dev/null)"
    fi
    sleep 0.1
  done
  e2e_fail "not shown: $1 (screen: $(screen))"
}
# The order import chosen in the submenu (the fifth entry).
order_import() {
  keys Home Down Down Down Down
  settled
  on_screen "Import zamówień KP" || e2e_fail "no order import in the submenu"
  keys Enter
  wait_transfer "Wybierz plik do utworzenia zamówienia"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
to_submenu
order_import
on_screen "zam_771.csv" || e2e_fail "the order file is not listed"
keys Enter
wait_transfer "Odczyt danych z zamówienia zakończył się powodzeniem!"
keys Enter
wait_transfer "Parametry wymiany danych"
settled
[ ! -e "$work/server/ORDERS/zam_771.csv" ] || e2e_fail "the order file is still on the server"
state >"$work/after.json" || e2e_fail "the tables could not be read after the import"

# Sent again: listed as processed, and refused when picked.
cp "$work/zam_771.csv" "$work/server/ORDERS/"
order_import
on_screen "zam_771.csv" && on_screen "Zapisany" || e2e_fail "the file is not listed as processed"
keys Enter
wait_transfer "Chcesz nadpisać to zamówienie?"
keys N
wait_gone "Chcesz nadpisać to zamówienie?"
wait_for "Parametry wymiany danych"
state >"$work/again.json" || e2e_fail "the tables could not be read after the second import"

# The category file into the goods' additional data (the fourth entry).
keys Home Down Down Down
settled
on_screen "Import kategorii KATEGORIE.csv" || e2e_fail "no category import in the submenu"
keys Enter
wait_transfer "Odczyt danych z pliku KATEGORIE zakończył się powodzeniem!"
keys Enter
wait_transfer "Parametry wymiany danych"
settled
leave_from_submenu
e2e_expect_end 0
state >"$work/end.json" || e2e_fail "the tables could not be read at the end"

"$PY" - "$work" "$data" <<'PY' || e2e_fail "the order or the categories are not as the files say"
import json, os, sys
work, data = sys.argv[1:3]
load = lambda n: json.load(open(os.path.join(work, n)))
before, after, again, end = load('before.json'), load('after.json'), load('again.json'), load('end.json')
assert before['heads'] == [] and before['zamow'] == [], before
assert len(after['heads']) == 1, after['heads']
h = after['heads'][0]
assert h[0] == 'Zm ' and h[2] == 2 and h[3:6] == ['Jan', 'Nowak', 'PH1'] and h[6] == '2024-03-07', h
assert abs(h[7] - 33.75) < 0.001, h
assert after['lines'] == [[after['lines'][0][0], 3.0, 12.5, 11.25, 33.75]], after['lines']
reserved = min(3.0, max(0.0, before['free'] - before['rezerwacja']))
assert after['zamow'] == [[after['lines'][0][0], 3.0, reserved]], after['zamow']
assert abs(after['rezerwacja'] - (before['rezerwacja'] + reserved)) < 0.0001, (before, after)
names = open(os.path.join(data, 'KP', 'zam_zap.lst'), 'rb').read()
assert names == b'zam_771.csv\r\n', names
for k in ('heads', 'lines', 'zamow', 'rezerwacja'):
    assert again[k] == after[k], (k, again[k], after[k])
got = dict(end['data'])
assert got.get('11') == 'K7' and got.get('12') == 'Piwo jasne', end['data']
assert float(got.get('13')) == 20 and float(got.get('14')) == 10, end['data']
PY
echo "brewery orders: OK"
