#!/usr/bin/env bash
# A euro invoice at three VAT rates and its return, made through the screens on a fresh demo
# folder, agree to the grosz wherever they are kept. The invoice (the demo's kind "Fw", the
# average rate of the currency table, the goods at 23 %, 8 % and 5 %) is saved with its
# e-invoice file; its return (Ins, "Korekta sp. - zwrot od odbiorcy" on the invoice) takes by
# itself the demo's return kind in euro ("Zw"), not the home-currency "Fk". JPK_FA of the
# current month is made from the menu. An outside reader (python3-dbf) then finds: each rate's
# złoty amounts the rate's euro amounts turned at the rate one at a time; the document's złoty
# totals, its VAT register entry (złoty rates) and its book entry their sums; the register's
# currency table the document's euro rates; the return in euro with its settlement in euro
# against the invoice's; the e-invoice's P_13_x/P_14_x in euro and P_14_xW in złoty as the
# register holds them; and JPK_FA's invoice in euro (P_13_x, P_14_x, P_15, its lines) with
# P_14_xW in złoty.
# Usage: currency_invoice_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/exchange_e2e_lib.sh"
e2e_setup "$@"
find_schemas

data="$cfg/P0001"
PY=/usr/bin/python3
month="$(date +%Y%m)"

# The third rate: the goods item M000013 at 5 % (its card and lots, with python3-dbf).
"$PY" - "$data" <<'PY' || e2e_fail "no goods item M000013"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_WRITE)
n = 0
for r in t:
    if not dbf.is_deleted(r) and r.material.strip() == 'M000013':
        with r:
            r.vat_symbol = 'O'
        n += 1
t.close()
assert n, 'M000013'
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 "ZEL_SCHEMAS=$schemas"
# The e-invoice of the euro invoice is asked for at its save.
SAVE_ANSWERS=("Chcesz utworzyć plik XML dla dokumentu?|T" "${SAVE_ANSWERS[@]}")
# The editor's totals before the save, the złoty row among them.
editor_totals() {
  settled
  screen >"$work/editor.txt"
}
RATE_NOTE=""
BEFORE_SAVE=editor_totals sales_invoice Fw "A000005 1" "T000001 1" "T000003 5" "M000013 1"
# The demo's latest euro rate is of 2 January 2026: the header said it has none of the day
# before the invoice's and named the one it took, the average rate of that day.
[[ $RATE_NOTE == *"Przyjęto kurs średni z dnia 02.01.2026: 4.2290"* ]] ||
  e2e_fail "the rate taken was not named: $RATE_NOTE"

# Its return: one piece of M000013 back.
open_document_register
wait_for "FW 1/${E2E_NOW_MY}" 30
type_text "Fw" # the register's typed search: the first document of kind Fw
wait_for "Wzorzec: Fw"
settled
return_correction_line M000013 "Deska sosnowa 13" 1 "Kontrahent: AGRO15" "Dokument Zw" \
  "Zwrot walutowy" "ZW      1/${E2E_NOW_MY}" "Wpisać podp. bonif. indywidualnej ?" \
  "Podpowiedź ceny z narzutem ?"
save_invoice
wait_for "ZW 1/${E2E_NOW_MY}"
leave_register

# JPK_FA of the current month.
keys Home Down Down Down Down
keys Enter
wait_for "JPK_FA"
keys Enter
wait_for "Chcesz wygenerować jednolity plik kontrolny?"
keys T
wait_for "Okres raportowania"
keys Down
settled
keys C-y
type_text "$month"
keys Enter
settled
keys C-w
wait_for "Parametry generowania pliku JPK_FA"
keys C-w
wait_for "Utworzono plik JPK_FA" 60
keys Enter
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

jpk="$(find "$data" -ipath "*/JPKTMP_1/JPK_FA_${month:0:4}_${month:4:2}.xml" | head -n 1)"
[ -n "$jpk" ] || e2e_fail "no JPK_FA file"
XML_CATALOG_FILES="$schemas/catalog.xml" xmllint --nonet --noout \
  --schema "$schemas/jpk/Schemat_JPK_FA(4)_v1-0.xsd" "$jpk" 2>"$work/xmllint.txt" ||
  e2e_fail "JPK_FA does not validate: $(head -c 400 "$work/xmllint.txt")"
fa3="$(grep -rl --include='*.xml' -e "<P_2>FW 1/${E2E_NOW_MY}</P_2>" "$cfg" | head -n 1 || true)"
[ -n "$fa3" ] || e2e_fail "no e-invoice of FW 1/${E2E_NOW_MY}: $(find "$cfg" -iname '*.xml' | head)"

"$PY" - "$data" "$cfg" "$fa3" "$jpk" "$work/editor.txt" <<'PY' || e2e_fail "the euro invoice does not agree"
import sys, glob, os, re
NOW_MY, PREV_MY = os.environ['E2E_NOW_MY'], os.environ['E2E_PREV_MY']
from decimal import Decimal as D, ROUND_HALF_UP
import xml.etree.ElementTree as ET
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, cfg, fa3, jpk = sys.argv[1:5]

def rows(path):
    t = dbf.Table(path, codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]

def table(name):
    return rows(os.path.join(data, name + '.dbf'))

def anywhere(name):
    found = {os.path.realpath(p) for p in glob.glob(cfg + '/**/' + name + '.dbf', recursive=True)}
    return [r for p in sorted(found) for r in rows(p)]

def g(x):
    return D(str(x)).quantize(D('0.01'), ROUND_HALF_UP)

heads = {r.nr_dowodu.strip(): r for r in table('NAGLOWEK')}
fw, kw = heads['FW 1/' + NOW_MY], heads["ZW 1/" + NOW_MY]
assert fw.waluta == 'EUR' and kw.waluta == 'EUR', (fw.waluta, kw.waluta)
rate = None
for w in anywhere('WALUTY'):
    if w.id_kurs == fw.id_kurs:
        rate = D(str(w.kurs_sred))
assert rate, fw.id_kurs
pct = {'S': D(23), 'T': D(8), 'O': D(5)}
sums = {}

def per_rate(head):
    items = [r for r in table('POZYCJE') if r.odnosnik == head.odnosnik]
    by = {}
    for r in items:
        by.setdefault(r.vat_symbol.strip(), D(0))
        by[r.vat_symbol.strip()] += g(r.wwartosc_p)
    out = {}
    for s, net in by.items():
        vat = g(net * pct[s] / 100)
        out[s] = (net, vat, g(net * rate), g(vat * rate))
    return out

inv = per_rate(fw)
assert sorted(inv) == ['O', 'S', 'T'], inv
# The document: euro totals the rates' sums, złoty totals the sums of the rates turned.
assert g(fw.wal_wart) == sum(v[0] for v in inv.values()), (fw.wal_wart, inv)
assert g(fw.wal_vat) == sum(v[1] for v in inv.values()), (fw.wal_vat, inv)
assert g(fw.wartosc) == sum(v[2] for v in inv.values()), (fw.wartosc, inv)
assert g(fw.kw_podatku) == sum(v[3] for v in inv.values()), (fw.kw_podatku, inv)
print('rates', inv, 'whole', g(g(fw.wal_wart) * rate))
# The editor showed, before the save, the złoty totals the save wrote: its line without the
# currency's symbol, under the line in euro.
shown = [l for l in open(sys.argv[5], encoding='utf-8') if 'NETTO:' in l]
assert len(shown) == 2 and 'EUR' in shown[0], shown
amounts = [D(x.replace(' ', '')) for x in re.findall(r':\s+([\d ]+\.\d\d)', shown[1])]
assert amounts == [g(fw.wartosc), g(fw.kw_podatku), g(fw.wartosc) + g(fw.kw_podatku)], \
    ('editor', shown[1], fw.wartosc, fw.kw_podatku)

# The VAT register: the złoty rates and the currency table.
def vat_entry(head):
    e = [r for r in anywhere('VAT') if r.odnosnik == head.odnosnik and r.przeds == '0001']
    assert len(e) == 1, (head.nr_dowodu, len(e))
    return e[0]
def register_pairs(e):
    return sorted((g(getattr(e, 'netto%d' % i)), g(getattr(e, 'vat%d' % i))) for i in range(1, 11)
                  if getattr(e, 'netto%d' % i) or getattr(e, 'vat%d' % i))

def currency_pairs(head):
    return sorted((g(r.netto), g(r.vat)) for r in anywhere('VAT_WAL')
                  if r.odnosnik == head.odnosnik and r.przeds == '0001' and (r.netto or r.vat))

ret = per_rate(kw)
# The return in euro, of the returned goods' rate only.
assert sorted(ret) == ['O'], ret
for head, rates, sign in ((fw, inv, 1), (kw, ret, -1)):
    name = head.nr_dowodu.strip()
    assert g(head.wal_wart) == sign * sum(v[0] for v in rates.values()), (name, head.wal_wart)
    assert g(head.wal_vat) == sign * sum(v[1] for v in rates.values()), (name, head.wal_vat)
    assert g(head.wartosc) == sign * sum(v[2] for v in rates.values()), (name, head.wartosc)
    assert g(head.kw_podatku) == sign * sum(v[3] for v in rates.values()), (name, head.kw_podatku)
    e = vat_entry(head)
    got = register_pairs(e)
    want = sorted((sign * v[2], sign * v[3]) for v in rates.values())
    assert got == want, (name, 'register in złoty', got, want)
    got = currency_pairs(head)
    want = sorted((sign * v[0], sign * v[1]) for v in rates.values())
    assert got == want, (name, 'register in euro', got, want)
    book = [r for r in anywhere('KSIEGA') if r.odnosnik == head.odnosnik and r.przeds == '0001']
    assert len(book) == 1 and g(book[0].kwota) == g(head.wartosc), \
        (name, 'book', [(r.kolumna, r.kwota) for r in book], head.wartosc)
    settle = [r for r in anywhere('ROZRACH') if r.przeds == '0001' and r.dokument == head.dokument
              and r.nr_dowodu.strip() == name]
    assert len(settle) == 1, (name, 'settlements', len(settle))
    assert settle[0].waluta == 'EUR', (name, settle[0].waluta)
    assert g(settle[0].wartosc) == g(head.wal_wart) + g(head.wal_vat), \
        (name, 'settlement', settle[0].wartosc)

# The e-invoice: the rates in euro, their VAT also in złoty as the register holds it.
def local(tag):
    return tag.rsplit('}', 1)[-1]
fa = {local(x.tag): x.text for x in ET.parse(fa3).getroot().iter()}
groups = {'S': '1', 'T': '2', 'O': '3'}
for r, (net, vat, pnet, pvat) in inv.items():
    n = groups[r]
    assert D(fa['P_13_' + n]) == net and D(fa['P_14_' + n]) == vat, (r, fa)
    assert D(fa['P_14_%sW' % n]) == pvat, (r, fa.get('P_14_%sW' % n), pvat)
assert D(fa['P_15']) == g(fw.wal_wart) + g(fw.wal_vat), fa['P_15']
assert fa['KodWaluty'] == 'EUR'

# JPK_FA: the euro invoice in euro, its VAT also in złoty; its lines in euro.
root = ET.parse(jpk).getroot()
ns = {'j': root.tag[1:].split('}')[0]}
jf = [f for f in root.findall('j:Faktura', ns) if f.find('j:P_2A', ns).text == 'FW 1/' + NOW_MY]
assert len(jf) == 1
f = {local(x.tag): x.text for x in jf[0]}
assert f['KodWaluty'] == 'EUR', f
for r, (net, vat, pnet, pvat) in inv.items():
    n = groups[r]
    assert D(f['P_13_' + n]) == net and D(f['P_14_' + n]) == vat, (r, f)
    assert D(f['P_14_%sW' % n]) == pvat, (r, f.get('P_14_%sW' % n), pvat)
assert D(f['P_15']) == g(fw.wal_wart) + g(fw.wal_vat), f['P_15']
lines = [w for w in root.findall('j:FakturaWiersz', ns) if w.find('j:P_2B', ns).text == 'FW 1/' + NOW_MY]
assert sum(D(w.find('j:P_11', ns).text) for w in lines) == g(fw.wal_wart), 'JPK_FA lines'
PY
echo "ok"
