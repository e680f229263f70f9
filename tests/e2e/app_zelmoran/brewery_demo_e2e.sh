#!/usr/bin/env bash
# The brewery exchange on a fresh demo folder with nothing set up by hand: the demo's settings
# (its drinks' goods group as the brewery's own goods, warehouse 1, the goods' converter and
# alcohol data, filled in for the drinks) let the branches file ODDZIALY.csv (the demo's
# warehouses have their addresses), "Plik stanów STANY.csv" and the assortment file
# KARTOTEKI.csv be written at once, into the exchange folder the settings propose (the
# station's folder the program runs in), and so can the sales report (KLIENCI.csv,
# NAGLOWKI.csv, POZYCJE.csv) of the demo's invoices and receipts of the last month: the demo's
# headers carry the document's order number the report needs. A brewery order file put in
# that folder is then fetched at once ("Import zamówień KP"): the demo defines the order kind
# and the four header fields it fills. An outside reader (python3-dbf) then finds the branch
# and its warehouse in ODDZIALY.csv, one line in each other master file per goods card of the
# group in warehouse 1, the stock as the card holds it, the converters of the goods' data, one
# report header per document of the sales kinds with items of the group, its order number
# beside, and the order with the brewery's number, the representative and its line. With the
# warehouses then chosen with none marked, the stock file holds the group's cards of both of the
# demo's warehouses.
# Usage: brewery_demo_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/brewery_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# The closing message of a run, which must say it succeeded.
run_done() {
  wait_for "$1" 60
  on_screen "zakończyło się powodzeniem" || e2e_fail "the run failed"
  keys Enter
  settled
}

# A brewery order file for a goods card of warehouse 1 and a customer of the demo, in the
# exchange folder (its name the only one there beginning with Q, so the picker finds it).
outside_reader "$data" >"$work/chosen" <<'PY' || e2e_fail "no goods card or customer to order"
import sys
from dbf_tables import live_rows
data = sys.argv[1]
cards = [r for r in live_rows(data, 'STAN_MAG') if r.przeds == '0001' and r.zaklad == '1'
         and r.filt == '11' and r.magazyn == 1 and r.material.strip().isalnum()]
customers = [r for r in live_rows(data, 'KONTRAHE') if r.przeds == '0001'
             and r.kontrahent.strip().isdigit()]
print(cards[0].material.strip(), customers[0].kontrahent.strip())
PY
read -r goods customer <"$work/chosen"
printf 'NR_ZAM,DATA_WYST,ID_KLIENT,NAZWA,KOD_POCZT,MIEJSCOWOSC,ULICA,NR_LOKALU,NIP,IMIE,NAZWISKO,ID_PH,TERM_REAL,UWAGI,ID_PRODUKT,ILOSC,CENA,RABAT,WSK_PROM,NR_POZ\r\n"KP-901","2024-03-07","0001_%s","Sklep","60-001","Poznan","Polna","1","7770001122","Jan","Nowak","PH1","2024-03-10","","1_%s","2","10.00","0","N","1"\r\n' \
  "$customer" "$goods" >"$work/cwd/QKP_901.csv"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
to_submenu
# The branches file (the first entry), the stock file (the second) and the assortment file
# (the third).
keys Home
keys Enter
run_done "Tworzenie pliku ODDZIALY.csv zakończyło się"
keys Home Down
keys Enter
run_done "Tworzenie pliku STANY.csv zakończyło się"
keys Home Down Down
keys Enter
run_done "Tworzenie pliku KARTOTEKI.csv zakończyło się"
# The sales report (the entry before the parameters) from a month ago to today (the demo sets
# no server to send it to).
keys End Up
keys Enter
wait_for "Okres od... do..."
settled
keys C-y
type_text "$(date -d '-31 days' +%d.%m.%Y)"
keys Enter
settled
keys Enter
run_done "Tworzenie raportu sprzedaży zakończyło się"
# The order file fetched from the exchange folder (the fifth entry).
keys Home Down Down Down Down
keys Enter
wait_for "Wybierz plik do utworzenia zamówienia"
settled
keys Q
settled
keys Enter
wait_for "Odczyt danych z zamówienia zakończył się powodzeniem!" 60
keys Enter
wait_for "Parametry wymiany danych"
settled
# The warehouses chosen again with none marked (the dictionary's answer for every warehouse):
# the list opens on the demo settings' first warehouse, which is unmarked; the settings saved,
# and the stock file written again (the first one kept aside).
cp "$work/cwd/STANY.csv" "$work/STANY-1.csv"
keys End
keys Enter
wait_for "Parametry FTP i katalogu z plikami"
keys Down Down
keys Enter
wait_for "Magazyny"
wait_for "*  1  Magazyn"
keys Space
settled
keys C-w
wait_gone "═Magazyny═"
keys End
keys Enter
wait_for "Chcesz zapisać parametry ?"
keys T
settled
if on_screen "Parametry zostały zapisane !"; then keys Enter; fi
wait_for "Parametry wymiany danych"
settled
keys Home Down
keys Enter
run_done "Tworzenie pliku STANY.csv zakończyło się"
leave_from_submenu
e2e_expect_end 0

"$PY" - "$data" "$work/cwd" "$goods" "$customer" <<'PY' || e2e_fail "the files are not as the demo's tables say"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, folder, goods, customer = sys.argv[1:5]
def table_in(folder, name):
    for f in os.listdir(folder):
        if f.upper() == name + '.DBF':
            t = dbf.Table(os.path.join(folder, f), codepage='cp852')
            t.open()
            return [r for r in t if not dbf.is_deleted(r)]
    return []
def table(name):
    return table_in(data, name)
def rows(name):
    lines = open(os.path.join(folder, name), 'rb').read().decode('cp852').split('\r\n')
    assert lines[-1] == '', name
    head = [c.strip('"') for c in lines[0].split('","')]
    return [dict(zip(head, l[1:-1].split('","'))) for l in lines[1:-1]]
groups = [r for r in table('GRUPY') if r.przeds == '0001' and r.zaklad == '1']
assert [g.nazwa.strip() for g in groups] == ['Napoje'], [g.nazwa for g in groups]
group = {r.material for r in table('MATGRUPY') if r.grupa == groups[0].grupa}
cards = [r for r in table('STAN_MAG') if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11'
         and r.magazyn == 1 and r.material in group]
assert len(cards) >= 5, len(cards)
want = sorted(('1_' + r.material.strip(), '%.2f' % r.ilosc) for r in cards)
stany = rows('../STANY-1.csv')
assert sorted((r['ID_PRODUKT'], r['STAN']) for r in stany) == want, ('STANY.csv', stany, want)
assert all(r['ID_ODDZIAL'] == '1' and r['ID_MAGAZYN'] == '1' for r in stany)
# With no warehouse marked: the group's cards of every warehouse of the branch, 1 and 2.
every = [r for r in table('STAN_MAG') if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11'
         and r.material in group]
assert {int(r.magazyn) for r in every} == {1, 2}, {int(r.magazyn) for r in every}
stany = rows('STANY.csv')
assert sorted((r['ID_MAGAZYN'], r['ID_PRODUKT'], r['STAN']) for r in stany) == \
    sorted((str(int(r.magazyn)), '1_' + r.material.strip(), '%.2f' % r.ilosc) for r in every), \
    ('STANY.csv, every warehouse', stany)
kart = rows('KARTOTEKI.csv')
assert sorted(r['ID_PRODUKT'] for r in kart) == [w[0] for w in want], 'KARTOTEKI.csv'
assert all(r['PRODUCENT'] == 'True' for r in kart)
# The demo's drinks: a piece in a pack, a litre of juice or a litre and a half of water.
names = {'1_' + r.material.strip(): r.nazwa_mat.strip() for r in cards}
for r in kart:
    litres = '1.50' if names[r['ID_PRODUKT']].startswith('Woda ') else '1.00'
    assert (r['PRZELICZNIK_SZT'], r['PRELICZNIK_L'], r['OBJ_ALK']) == ('1.00', litres, '0.00'), r
# The branch and its warehouses, with the addresses the tables hold.
oddz = rows('ODDZIALY.csv')
branch = [z for z in table_in(os.path.dirname(data), 'ZAKLAD') if z.przeds == '0001' and z.zaklad == '1'][0]
mags = [m for m in table('ID_MAGAZ') if m.przeds == '0001' and m.zaklad == '1' and m.magazyn == 1]
assert [(r['ID_ODDZIAL'], r['ID_MAGAZYN'], r['NAZWA_MAGAZYNU'], r['ADRES_MAGAZYNU']) for r in oddz] == \
    [('1', '1', mags[0].nazwa_mag.strip(), mags[0].adres_mag.strip())], oddz
assert mags[0].adres_mag.strip(), 'no warehouse address'
assert oddz[0]['NAZWA_ODDZIALU'] == branch.nazwa.strip(), oddz
# The order fetched: its header with the brewery's number and representative, its line and
# reservation record.
heads = [n for n in table('NAGLOWEK') if n.f71.strip() == 'KP-901']
assert [(n.dokument, n.kontrahent.strip(), n.f72.strip(), n.f73.strip(), n.f74.strip(),
         float(n.wartosc)) for n in heads] == [('Zm ', customer, 'Jan', 'Nowak', 'PH1', 20.0)], heads
lines = [p for p in table('POZYCJE') if p.odnosnik == heads[0].odnosnik]
assert [(p.material.strip(), float(p.ilosc), float(p.wartosc_p)) for p in lines] == \
    [(goods, 2.0, 20.0)], lines
zam = [z for z in table('ZAMOW') if z.odnosnik == heads[0].odnosnik]
assert [(z.material.strip(), float(z.il_zamow)) for z in zam] == [(goods, 2.0)], zam
# The sales report: a header per document of the sales kinds Fa and Sn with items of the group
# in warehouse 1, its order number from the header's field F71; its items are the group's.
heads = [n for n in table('NAGLOWEK') if n.przeds == '0001' and n.zaklad == '1' and n.aktualny
         and n.dokument in ('Fa ', 'Sn ')]
items = [p for p in table('POZYCJE') if p.przeds == '0001' and p.zaklad == '1' and p.magazyn == 1
         and p.material in group]
reported = [n for n in heads if any(p.odnosnik == n.odnosnik for p in items)]
assert reported, [(n.dokument, n.nr_dowodu) for n in heads]
nagl = rows('NAGLOWKI.csv')
assert sorted(int(r['ID']) for r in nagl) == sorted(int(n.odnosnik) for n in reported), nagl
pozy = rows('POZYCJE.csv')
order = {int(n.odnosnik): n.f71.strip() for n in reported}
assert all(o for o in order.values()), order
assert sorted((int(r['ID_NAG']), r['NR_ZAM']) for r in pozy) == \
    sorted((int(p.odnosnik), order[int(p.odnosnik)]) for p in items if int(p.odnosnik) in order), pozy
assert rows('KLIENCI.csv'), 'KLIENCI.csv'
PY
echo "ok"
