#!/usr/bin/env bash
# The brewery exchange on a fresh demo folder with nothing set up by hand: the demo's settings
# (its drinks' goods group as the brewery's own goods, warehouse 1, the goods' converter and
# alcohol data) let "Plik stanów STANY.csv" and the assortment file KARTOTEKI.csv be written at
# once, into the exchange folder the settings propose (the station's folder the program runs
# in), and so can the sales report (KLIENCI.csv, NAGLOWKI.csv, POZYCJE.csv) of the demo's
# invoices and receipts of the last month: the demo's headers carry the document's
# order number the report needs. An outside reader (python3-dbf) then finds one line in each
# master file per goods card of the group in warehouse 1, the stock as the card holds it, and one
# report header per document of the sales kinds with items of the group, its order number beside.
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

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
to_submenu
# The stock file (the second entry) and the assortment file (the third).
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
leave_from_submenu
e2e_expect_end 0

"$PY" - "$data" "$work/cwd" <<'PY' || e2e_fail "the files are not as the demo's tables say"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, folder = sys.argv[1:3]
def table(name):
    for f in os.listdir(data):
        if f.upper() == name + '.DBF':
            t = dbf.Table(os.path.join(data, f), codepage='cp852')
            t.open()
            return [r for r in t if not dbf.is_deleted(r)]
    return []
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
stany = rows('STANY.csv')
assert sorted((r['ID_PRODUKT'], r['STAN']) for r in stany) == want, ('STANY.csv', stany, want)
assert all(r['ID_ODDZIAL'] == '1' and r['ID_MAGAZYN'] == '1' for r in stany)
kart = rows('KARTOTEKI.csv')
assert sorted(r['ID_PRODUKT'] for r in kart) == [w[0] for w in want], 'KARTOTEKI.csv'
assert all(r['PRODUCENT'] == 'True' for r in kart)
# The sales report: a header per document of the sales kinds Fa and Sn with items of the group
# in warehouse 1, its order number from the header's field F1; its items are the group's.
heads = [n for n in table('NAGLOWEK') if n.przeds == '0001' and n.zaklad == '1' and n.aktualny
         and n.dokument in ('Fa ', 'Sn ')]
items = [p for p in table('POZYCJE') if p.przeds == '0001' and p.zaklad == '1' and p.magazyn == 1
         and p.material in group]
reported = [n for n in heads if any(p.odnosnik == n.odnosnik for p in items)]
assert reported, [(n.dokument, n.nr_dowodu) for n in heads]
nagl = rows('NAGLOWKI.csv')
assert sorted(int(r['ID']) for r in nagl) == sorted(int(n.odnosnik) for n in reported), nagl
pozy = rows('POZYCJE.csv')
order = {int(n.odnosnik): n.f1.strip() for n in reported}
assert all(o for o in order.values()), order
assert sorted((int(r['ID_NAG']), r['NR_ZAM']) for r in pozy) == \
    sorted((int(p.odnosnik), order[int(p.odnosnik)]) for p in items if int(p.odnosnik) in order), pozy
assert rows('KLIENCI.csv'), 'KLIENCI.csv'
PY
echo "ok"
