#!/usr/bin/env bash
# The delivery routes on a fresh demo folder, in the distributor variant: the period from the
# previous month's invoice to this month's documents, unit sums over all goods; three documents
# shared among two routes (the previous month's invoice and this month's correction on route 7,
# this month's invoice on route 3), the route file saved, one document taken off its route and the file read
# back (the assignment restored), the transport list printed to a file, the routes saved again
# at the end.
# An outside reader (python3 with python3-dbf) then finds in the route file the two routes with
# their documents named by kind, date and number, and on the transport list each route's
# documents, the goods per route with the quantities of their lines in POZYCJE, the route's
# total and one sum row per unit of measure.
# Usage: pepsi_routes_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# A message of the route routines read and closed.
seen() {
  wait_for "$1"
  keys Enter
  wait_gone "$1"
}

# Ins on the current document: the route number typed; the message of the new total closed.
put_on_route() {
  keys IC
  wait_for "numer trasy═"
  type_text "$1"
  keys Enter
  seen "całkowita ilość"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home Down Down
keys Enter
wait_for "Przegląd i edycja dokumentów"
keys Home Down Down Down Down Down Down Down Down
keys Enter
wait_for "Rejestr zamówień Pepsi"
keys End Up Up
keys Enter
wait_for "Ustaw parametry przeglądarki"
# The period: from... to..., from last month's first day to today (the demo's documents).
keys Enter
wait_for "Podaj okres"
keys Down Down Enter
wait_for "od:"
# From the first day of last month (the demo's first invoice is a month old) to today.
from="$(date -d "$(date +%Y-%m-01) -1 month" +%d.%m.%Y)"
to="$(date +%d.%m.%Y)"
settled
keys C-y
type_text "$from"
keys Enter
settled
keys C-y
type_text "$to"
keys Enter
settled
[ -n "$(screen_line "od: $from")" ] || keys C-w
wait_for "od: $from  do: $to"
# The unit sums over all goods; then the browser (preselected after the sums).
keys Down
settled
keys Enter
wait_for "Sumy jednostek:"
keys Down Down Enter
wait_for "Wszystkie"
settled
keys Enter
wait_for "Wg dokumentu, daty i numeru"
settled
# Order 1 (kind, date, number): FV 1/11, FV 2/12, KV 1/12, then the receipts.
put_on_route 7
put_on_route 3
put_on_route 7
keys F7
wait_for "Chcesz zapisać trasy do pliku?"
keys T
settled
on_screen "Trasy zostały zapisane do pliku" && seen "Trasy zostały zapisane do pliku"
for ((i = 0; i < 50; i++)); do
  route_file="$(find "$data" -maxdepth 1 -iname 'tradoki1.zes' | head -n 1)"
  [ -n "$route_file" ] && break
  sleep 0.1
done
[ -n "$route_file" ] || e2e_fail "no route file in $data: $(find "$work" -iname "tradoki*")"
cp "$route_file" "$work/saved.zes"
# The first document off its route, then the file read back: it is on route 7 again.
keys C-PPage
wait_for "FV 1/${E2E_PREV_MY}"
settled
keys IC
seen "zdjęta ilość"
keys F8
wait_for "Chcesz odczytać trasy z pliku?"
keys T
settled
on_screen "Trasy i przypisane dokumenty zostały odczytane" &&
  seen "Trasy i przypisane dokumenty zostały odczytane"
# The transport lists to a file.
keys F6
wait_for "Urządzenie wyjściowe"
choose_file_device "trasy.txt"
# Report files go to the station's folder.
for ((i = 0; i < 100; i++)); do
  listing="$(find "$work/c" -iname 'trasy.txt' | head -n 1)"
  [ -n "$listing" ] && [ -s "$listing" ] && break
  sleep 0.1
done
[ -n "$listing" ] || e2e_fail "the transport list was not written"
settled
# Leaving: the routes offered for saving (a change since the last save).
keys Escape
for ((i = 0; i < 40; i++)); do
  if on_screen "Czy kontynuować przegląd ?"; then keys N; break; fi
  on_screen "Chcesz zapisać trasy do pliku?" && break
  sleep 0.1
done
wait_for "Chcesz zapisać trasy do pliku?"
keys T
settled
on_screen "Trasy zostały zapisane do pliku" && seen "Trasy zostały zapisane do pliku"
wait_for "Ustaw parametry przeglądarki"
keys Escape
wait_gone "Ustaw parametry przeglądarki"
keys Escape
wait_gone "Rejestr zamówień Pepsi"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
wait_for "$MAIN_MENU"
quit_main_menu
e2e_expect_end 0

"$PY" - "$data" "$route_file" "$work/saved.zes" "$listing" <<'PY' ||
import glob, os, struct, sys
NOW_MY, PREV_MY = os.environ['E2E_NOW_MY'], os.environ['E2E_PREV_MY']
from collections import defaultdict
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, route_file, saved, listing = sys.argv[1:5]

def table(name):
    path = [p for p in glob.glob(os.path.join(data, '*')) if os.path.basename(p).lower() == name + '.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    return t

# The route file: "ZARY" 1, then one value (arrays, numbers, texts).
def read_ary(path):
    b = open(path, 'rb').read()
    assert b[:5] == b'ZARY\x01', b[:5]
    pos = 5
    def value():
        nonlocal pos
        k = chr(b[pos]); pos += 1
        if k == 'A':
            n, = struct.unpack_from('<I', b, pos); pos += 4
            return [value() for _ in range(n)]
        if k == 'N':
            v, = struct.unpack_from('<d', b, pos); pos += 12
            return v
        if k == 'C':
            n, = struct.unpack_from('<I', b, pos); pos += 4
            s = b[pos:pos + n].decode('cp852'); pos += n
            return s
        raise AssertionError('unexpected ' + k)
    v = value()
    assert pos == len(b)
    return v

heads = {r.odnosnik: r for r in table('naglowek') if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1'}
def entry(r):
    return r.dokument + ' ' + r.data_dok.strftime('%Y%m%d') + ' ' + r.nr_dowodu.ljust(50)
by_number = {r.nr_dowodu.strip(): r for r in heads.values()}
fv1, fv2, fk1 = by_number['FV 1/' + PREV_MY], by_number['FV 2/' + NOW_MY], by_number['KV 1/' + NOW_MY]
want = [[3, [entry(fv2)]], [7, sorted([entry(fv1), entry(fk1)])]]
for path in (saved, route_file):
    got = [[int(nr), sorted(docs)] for nr, docs in read_ary(path)]
    assert got == want, (path, got, want)
    assert all(len(e) == 63 for _, docs in read_ary(path) for e in docs)

cards = {}
for r in table('stan_mag'):
    if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11':
        cards[(r.material.strip(), int(r.magazyn))] = r.jm.strip()
lines = defaultdict(list)
for r in table('pozycje'):
    if not dbf.is_deleted(r):
        lines[r.odnosnik].append(r)

text = open(listing, 'rb').read().decode('cp852').replace('\r', '').replace('\f', '\n')
# Each route's page begins with the date line, then the route's heading.
pages, current = {}, []
for l in text.split('\n') + ['Data: (end)']:
    if l.strip().startswith('Data: ') and current:
        heading = [c.strip() for c in current if c.strip().startswith('Trasa nr ')]
        if heading:
            pages[int(heading[0].split()[-1])] = '\n'.join(current)
        current = []
    current.append(l)
assert sorted(pages) == [3, 7], sorted(pages)
for nr, docs in ((3, [fv2]), (7, [fv1, fk1])):
    page = pages[nr]
    rows = [l.split() for l in page.split('\n')]
    customers = {r.kontrahent: r for r in table('kontrahe') if r.przeds == '0001'}
    for d in docs:
        c = customers[d.kontrahent]
        # The document's line: its number, the customer's short name and postal code (kept as
        # five digits, shown as 99-999).
        kod = c.kod.strip().replace('-', '')
        kod = kod[:2] + '-' + kod[2:]
        assert any(d.nr_dowodu.strip() in l and c.skrot.strip() in l and kod in l
                   for l in page.split('\n')), (nr, d.nr_dowodu, kod, page)
    goods, units, total = defaultdict(float), defaultdict(float), 0.0
    for d in docs:
        for l in lines[d.odnosnik]:
            goods[(l.material.strip(), int(l.magazyn))] += l.ilosc
            units[cards[(l.material.strip(), int(l.magazyn))]] += l.ilosc
            total += l.ilosc
    # A goods row: number (3), code (13), name (40), warehouse (3), then the quantity.
    for (m, mag), q in goods.items():
        hit = [l for l in page.split('\n') if l[4:].startswith(m + ' ') and
               float(l[63:].split()[0]) == q and int(l[59:62]) == mag]
        assert len(hit) == 1, (nr, m, q, page)
    assert sum(1 for l in page.split('\n') if l[4:17].strip() in {m for m, _ in goods}) == len(goods)
    suma = [l for l in page.split('\n') if l.strip().startswith('Suma:')]
    assert len(suma) == 1 and float(suma[0].split()[-1]) == total, (nr, suma, total)
    head = page.index('Sumaryczne ilo')
    unit_rows = [l.split() for l in page[head:].split('\n')[3:] if l.strip()]
    got_units = sorted(float(r[1]) for r in unit_rows)
    assert got_units == sorted(units.values()), (nr, unit_rows, dict(units))
print('routes and transport list as expected')
PY
  e2e_fail "the route file or the transport list is not as the routes were"
echo "OK"
