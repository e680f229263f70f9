#!/usr/bin/env bash
# The brewery exchange on a fresh demo folder ("Wprowadzanie", "Wymiana danych z Kompanią
# Piwowarską"): a goods group made in the group register with every goods item in it, beside the
# demo's drinks group; the exchange's settings filled through the parameter menu over the demo's
# own (the FTP server started on 127.0.0.1 by this script, its login and password, the branches
# kept, warehouse 1 marked, the customers chosen by their short name on the selection
# screen, the new group marked as the brewery's own goods in place of the demo's, the sales kinds, the
# demo's goods data of the converters and the alcohol volume and its order number kept,
# the settings saved), then the branches file ODDZIALY.csv, the stock file STANY.csv, the
# assortment file KARTOTEKI.csv and the day's sales report (KLIENCI.csv, NAGLOWKI.csv,
# POZYCJE.csv) written and sent through the transfer program to the server's REPORTS folder. An
# outside reader (python3-dbf) then finds every file in the exchange folder and on the server
# alike: one line per branch and warehouse as the branch and warehouse tables hold them, one
# stock line per goods card of the warehouse, the report's header totals equal to the
# documents' items (a return's taken off, a value correction's change of them), its item rows
# summing to them, and the settings file holding no password in the clear.
# Usage: brewery_exchange_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/brewery_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

# The warehouses of the demo's branch 1 get their addresses (the file names them).
"$PY" - "$data" "$cfg" <<'PY' || e2e_fail "the warehouse addresses could not be written"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
for folder in sys.argv[1:]:
    for f in os.listdir(folder):
        if f.upper() == 'ID_MAGAZ.DBF':
            t = dbf.Table(os.path.join(folder, f), codepage='cp852')
            t.open(dbf.READ_WRITE)
            for r in t:
                with r:
                    r.adres_mag = 'Poznan, ul. Magazynowa %d' % r.magazyn
PY

# The brewery's FTP server, for this run only.
mkdir -p "$work/server/REPORTS" "$work/server/ORDERS"
start_brewery_ftp

# Answers a closing note of a screen when the station's question level shows one.
note_if() {
  settled
  if on_screen "$1"; then keys Enter; wait_gone "$1"; fi
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
# A goods group of every goods item, from the group register.
goods_group_of_all_goods "Piwo" "0"
to_submenu
keys End
keys Enter
wait_for "Parametry FTP i katalogu z plikami"
# The location: the FTP server, its address, login, password and port.
keys Enter
wait_for "Parametry lokalizacji wymiany danych Vorna - KP"
keys Space
wait_for " FTP "
keys Down
type_text "127.0.0.1"
keys Down
type_text "kp"
keys Down
type_text "Tajne-1"
keys Down
type_text "$port"
keys Down
keys C-w
note_if "Parametry są zapamiętane !"
wait_gone "Parametry lokalizacji wymiany danych Vorna - KP"
# The branches: the demo's settings mark its branch.
wait_for "Definicja oddziałów"
keys Enter
wait_for "Wybierz elementy"
settled
keys Enter
wait_gone "Wybierz elementy"
# The warehouses: the list opens on the demo settings' choice (the first one marked) and is
# accepted as it stands.
keys Enter
wait_for "Magazyny"
wait_for "*  1  Magazyn"
keys C-w
wait_gone "═Magazyny═"
# The customers reported (item 4): those whose short name is HURT1.
keys Enter
wait_for "Selekcja kontrahentów eksportowanych do Kompanii Piwowarskiej"
keys Enter
settled
keys Enter
settled
type_text "HURT1"
keys Enter
wait_for "= HURT1"
keys F10
wait_gone "Selekcja kontrahentów eksportowanych do Kompanii Piwowarskiej"
# The group as the brewery's own goods (item 5) in place of the demo's drinks group.
keys Enter
wait_for "Plus-Oznacz/Anuluj"
wait_for "Piwo"
keys + Down +
settled
keys C-w
wait_gone "Plus-Oznacz/Anuluj"
# Every sales kind reported (item 7): the first twelve, of which the demo marks the first and
# the twelfth (Fa and Sn) already.
keys Down
keys Enter
wait_for "Spacja/Enter-Zaznaczenie,Ctrl_W-Akceptacja"
wait_for "* Fa"
wait_for "* Sn"
keys Down
for ((i = 0; i < 10; i++)); do keys Space Down; done
keys C-w
wait_gone "Spacja/Enter-Zaznaczenie,Ctrl_W-Akceptacja"
# The additional data (item 9): the demo's order number chosen already.
keys Down
keys Enter
wait_for "Parametry importu/eksportu Vorna - Kompania Piwowarska"
# The demo's settings name the goods data already.
wait_for "1: Sztuki w opakowaniu"
wait_for "2: Litry w opakowaniu"
wait_for "3: Alkohol %"
wait_for "71: Numer zamówienia KP"
keys C-w
note_if "Parametry są zapamiętane !"
wait_gone "Parametry importu/eksportu Vorna - Kompania Piwowarska"
# Saved.
keys End
keys Enter
wait_for "Chcesz zapisać parametry ?"
keys T
note_if "Parametry zostały zapisane !"
wait_for "Parametry wymiany danych"
# The branches file, written and sent.
keys Home
keys Enter
for ((i = 0; i < 200; i++)); do
  on_screen "Tworzenie pliku ODDZIALY.csv zakończyło się" && break
  if on_screen "Czy chcesz przeglądać zbiór z opisem błędu ?"; then
    e2e_fail "the transfer failed: $(cat "$work/cwd/FTP/LOGS/QXFTP.ERR" 2>/dev/null); $(cat "$work/cwd/FTP/qxFTP.ini" | grep -v Haslo)"
  fi
  sleep 0.1
done
on_screen "zakończyło się powodzeniem!" || e2e_fail "the branches file was not made and sent"
keys Enter
settled
# Waits for the closing message of a run; fails on the transfer program's error.
run_done() {
  for ((i = 0; i < 300; i++)); do
    on_screen "$1" && break
    if on_screen "Czy chcesz przeglądać zbiór z opisem błędu ?"; then
      e2e_fail "the transfer failed: $(cat "$work/cwd/FTP/LOGS/QXFTP.ERR" 2>/dev/null)"
    fi
    sleep 0.1
  done
  on_screen "$1" || e2e_fail "no end of the run: $(screen)"
  on_screen "zakończyło się powodzeniem" || e2e_fail "the run failed: $(screen)"
  keys Enter
  settled
}
# The stock file (the second entry) and the assortment file (the third).
keys Home Down
keys Enter
run_done "Tworzenie pliku STANY.csv zakończyło się"
keys Home Down Down
keys Enter
run_done "Tworzenie pliku KARTOTEKI.csv zakończyło się"
# The sales report of the month so far (the entry before the parameters), sent: the period from
# the month's first day to today.
keys End Up
keys Enter
wait_for "Okres od... do..."
settled
keys C-y
type_text "$(date +01.%m.%Y)"
keys Enter
settled
keys Enter
wait_for "Wysłać pliki do Kompanii Piwowarskiej?" 60
keys T
run_done "Tworzenie raportu sprzedaży zakończyło się"
leave_from_submenu
e2e_expect_end 0

"$PY" - "$data" "$cfg" "$work/cwd/ODDZIALY.csv" "$work/server/REPORTS/ODDZIALY.csv" <<'PY' || e2e_fail "the files are not as the tables say"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, cfg, local, sent = sys.argv[1:5]
def table(name):
    for folder in (data, cfg):
        for f in os.listdir(folder):
            if f.upper() == name + '.DBF':
                t = dbf.Table(os.path.join(folder, f), codepage='cp852')
                t.open()
                return [r for r in t if not dbf.is_deleted(r)]
    return []
a = open(local, 'rb').read()
b = open(sent, 'rb').read()
assert a == b, 'the file sent differs from the file written'
lines = a.decode('cp852').split('\r\n')
assert lines[-1] == '' and lines[0] == '"ID_ODDZIAL","NAZWA_ODDZIALU","ADRES_ODDZIALU","ID_MAGAZYN","NAZWA_MAGAZYNU","ADRES_MAGAZYNU","TYP_MAG"', lines[0]
z = [r for r in table('ZAKLAD') if r.przeds == '0001' and r.zaklad == '1'][0]
m = sorted((r for r in table('ID_MAGAZ') if r.przeds == '0001' and r.zaklad == '1'), key=lambda r: r.magazyn)[0]
kod = z.kod.strip().replace('-', '')
want = '"1","%s","%s %s-%s %s %s","%d","%s","%s","True"' % (
    z.nazwa.strip().replace('"', '""')[:50].strip(), z.miasto.strip(), kod[:2], kod[2:5], z.ulica.strip(),
    z.nr_d.strip(), m.magazyn, m.nazwa_mag.strip(), m.adres_mag.strip())
assert lines[1:-1] == [want], (lines[1:-1], want)
for f in os.listdir(os.path.join(data, 'KP')):
    assert b'Tajne-1' not in open(os.path.join(data, 'KP', f), 'rb').read(), f
local, sent = os.path.dirname(local), os.path.dirname(sent)
import datetime, struct
def rows(name):
    a = open(os.path.join(local, name), 'rb').read()
    assert a == open(os.path.join(sent, name), 'rb').read(), name + ': the file sent differs'
    lines = a.decode('cp852').split('\r\n')
    assert lines[-1] == '', name
    head = [c.strip('"') for c in lines[0].split('","')]
    out = []
    for l in lines[1:-1]:
        assert l.startswith('"') and l.endswith('"'), l
        out.append(dict(zip(head, l[1:-1].split('","'))))
    return out
def amount(v):
    return '%.2f' % (round(v + 0.0, 2) + 0.0)
group = {r.material for r in table('MATGRUPY') if r.przeds == '0001' and r.zaklad == '1'}
cards = [r for r in table('STAN_MAG') if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11'
         and r.magazyn == 1 and r.material in group]
assert cards
want = sorted(('1_' + r.material.strip(), amount(r.ilosc)) for r in cards)
stany = rows('STANY.csv')
assert sorted((r['ID_PRODUKT'], r['STAN']) for r in stany) == want, 'STANY.csv'
assert all(r['ID_ODDZIAL'] == '1' and r['ID_MAGAZYN'] == '1' for r in stany)
kart = rows('KARTOTEKI.csv')
assert sorted(r['ID_PRODUKT'] for r in kart) == [w[0] for w in want], 'KARTOTEKI.csv'
assert all(r['PRODUCENT'] == 'True' for r in kart)

# The month's documents of the sales kinds, with their items in warehouse 1.
kinds = {r.dokument: r for r in table('DOKUMENT') if r.przeds == '0001' and r.zaklad == '1'}
today = datetime.date.today()
# The customers of the stored selection: short name HURT1.
chosen = {k.kontrahent for k in table('KONTRAHE') if k.przeds == '0001' and k.skrot.startswith('HURT1')}
docs = [n for n in table('NAGLOWEK') if n.przeds == '0001' and n.zaklad == '1' and n.aktualny
        and today.replace(day=1) <= n.data_dok <= today and kinds[n.dokument].oper_kier == 's'
        and kinds[n.dokument].magazyn in ('3', '4') and n.kontrahent in chosen]
items = [p for p in table('POZYCJE') if p.przeds == '0001' and p.zaklad == '1'
         and p.nr_poz.strip() not in ('', '0') and int(p.nr_poz) > 0 and p.magazyn == 1
         and p.material in group]
heads = {int(r['ID']): r for r in rows('NAGLOWKI.csv')}
pozy = rows('POZYCJE.csv')
assert docs and sorted(heads) == sorted(int(n.odnosnik) for n in docs), (sorted(heads), docs)
for n in docs:
    mine = [p for p in items if p.odnosnik == n.odnosnik]
    sign = -1 if kinds[n.dokument].magazyn == '4' else 1
    value_correction = kinds[n.dokument].magazyn == '3' and kinds[n.dokument].vat == '1'
    if value_correction:
        # The change it makes: each item's value less the corrected one's.
        net = sum(p.wartosc_p - p.old_cw for p in mine)
        vat = sum(p.kw_podatku - p.old_kw_pod for p in mine)
        assert net < 0 and vat < 0, (net, vat)
    else:
        net = sign * sum(p.wartosc_p for p in mine)
        vat = sign * sum(p.kw_podatku for p in mine)
    h = heads[int(n.odnosnik)]
    assert (h['NETTO'], h['VAT'], h['BRUTTO']) == (amount(net), amount(vat), amount(net + vat)), h
    assert h['NUMER'] == n.nr_dowodu.strip(), h
    mine_rows = [r for r in pozy if int(r['ID_NAG']) == int(n.odnosnik)]
    if value_correction:
        # The corrected item negated and the item as it stands: no quantity moved, the values
        # summing to the header's net change.
        assert len(mine_rows) == 2 * len(mine), mine_rows
        assert amount(sum(float(r['ILOSC']) for r in mine_rows)) == amount(0), mine_rows
        assert amount(sum(float(r['WARTOSC']) for r in mine_rows)) == h['NETTO'], mine_rows
        assert h['TYP'] == 'KFA' and h['TYP_ZR'], h
    elif sign == 1:
        # One row per item: its quantity, and the values summing to the header's net total.
        assert sorted((int(r['LP']), r['ILOSC']) for r in mine_rows) == \
            sorted((int(p.nr_poz), amount(p.ilosc)) for p in mine), mine_rows
        assert amount(sum(float(r['WARTOSC']) for r in mine_rows)) == h['NETTO'], mine_rows
    else:
        # A return: the corrected item negated and what is left after it; together the
        # quantity given back.
        assert len(mine_rows) == 2 * len(mine), mine_rows
        assert amount(sum(float(r['ILOSC']) for r in mine_rows)) == \
            amount(-sum(p.ilosc for p in mine)), mine_rows
        assert h['TYP'] == 'KFA' and h['TYP_ZR'], h
klienci = rows('KLIENCI.csv')
customers = {'1' if int(n.kontrahent or 0) == 0 else '0001_' + n.kontrahent.strip() for n in docs}
assert sorted(r['ID_KLIENT'] for r in klienci) == sorted(customers), klienci
for r in klienci:
    if r['ID_KLIENT'] == '1':
        assert r['NAZWA_1'] == 'ANONIM' and r['NIP'] == '0000000000', r
PY
echo "brewery exchange: OK"
