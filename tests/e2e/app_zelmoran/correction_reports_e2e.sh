#!/usr/bin/env bash
# A customer's return and a value correction in the month's reports, made from the menu on a
# fresh demo folder. The return (Ins, "Korekta sp. - zwrot od odbiorcy" on the demo's invoice
# of today: one piece back) is saved beside the demo's discount correction of today (kind
# "Kv "). JPK_FA of the current month then lists both with the invoices, each with its sign as
# an outside reader (python3-dbf) finds it in NAGLOWEK: its rate amounts add up to its net and
# VAT, its gross is their sum, its lines add up to its net; the file validates against the
# official schema (xmllint); the return's e-invoice (FA(3), made at its save) likewise. JPK_MAG
# of the month lists the month's sales that issue goods and neither of the two (a return brings
# goods back, a value correction moves none). The PSS
# Spolem export right after the save ("Generować bezpośrednio po wystawieniu dokumentu: Tak")
# refuses the return, whose kind the file cannot carry (its every line is a sale "+"), with the
# kind's reason in ERR_PSS.TXT and no DOWODY.TXT; the batch export of the branch's sales
# offers neither and writes the invoice whose number the file can hold (the demo's first, given
# a short one), its records at their price and quantity adding up to its net, and refuses the
# other for its number.
# Usage: correction_reports_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/exchange_e2e_lib.sh"
e2e_setup "$@"
E2E_LEDGER_SKIP="index: the script gives the first invoice a short number in NAGLOWEK (python3-dbf) without its index"
find_schemas

data="$cfg/P0001"
PY=/usr/bin/python3
month="$(date +%Y%m)"
label="${month:0:4}_${month:4:2}"
suffix="$(date +%m/%Y)"
pss="$work/pss"
mkdir -p "$pss"

# The PSS file holds document numbers of at most 10 characters, which the demo's numbers pass:
# the demo's first invoice is given a short one (python3-dbf) for the batch to write it.
"$PY" - "$data" <<'PY' || e2e_fail "no first invoice"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open(dbf.READ_WRITE)
first = [r for r in t if not dbf.is_deleted(r) and r.dokument == 'Fa ' and
         r.nr_dowodu.strip().startswith('FV 1/')]
assert len(first) == 1
with first[0] as r:
    r.nr_dowodu = 'FV 1/D'
t.close()
PY

# From the main menu: the PSS Spolem settings (the partner exports' sixth entry): the folder,
# the export right after a save.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 "ZEL_SCHEMAS=$schemas"
open_partner_menu "Parametry eksportu PSS Społem"
keys Home Down Down Down Down Down Enter
wait_for "Parametry generowania plików w formacie PSS Społem"
keys Down
settled
keys C-y
type_text "$pss/"
keys Enter
settled
keys Right
settled
keys C-w
wait_gone "Parametry generowania plików w formacie PSS Społem"
keys Escape
wait_gone "Eksport dokumentów PSS Społem"
keys Escape
wait_gone "Przegląd i edycja dokumentów"

# The return of one T000001 from the demo's invoice of today (the register's typed search stands
# on the first invoice; the second is below it). The save's PSS export refuses it: its report
# is not viewed and stays.
open_document_register
type_text "Fa"
wait_for "Wzorzec: Fa"
settled
keys Down
settled
return_correction_line T000001 "Sok jabłkowy 1" 1 "Na podst. dok. Fa  Nr FV 2/$suffix" \
  "Dokument Fk" "Faktura korygująca" "FK      1/$suffix" "Wpisać podp. bonif. indywidualnej ?" \
  "Podpowiedź ceny z narzutem ?"
SAVE_ANSWERS=("Chcesz obejrzeć plik z opisem błędów?|N|!" "Chcesz utworzyć plik XML dla dokumentu?|T"
  "${SAVE_ANSWERS[@]}")
save_invoice
wait_for "FK 1/$suffix"
leave_register
# The return keeps the remark every return of goods by the customer carries.
"$PY" - "$data" "FK 1/$suffix" <<'PY' || e2e_fail "the return's remark"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
found = [r for r in t if not dbf.is_deleted(r) and r.dokument == 'Fk ' and
         r.nr_dowodu.strip() == sys.argv[2]]
assert len(found) == 1, len(found)
assert found[0].uwagi.strip() == 'Zwrotu od odbiorcy', repr(found[0].uwagi)
PY
[ -f "$pss/ERR_PSS.TXT" ] || e2e_fail "no PSS report of the return: $(ls "$pss")"
[ ! -e "$pss/DOWODY.TXT" ] || e2e_fail "the return went into the PSS file: $(cat "$pss/DOWODY.TXT")"
iconv -f cp852 -t utf-8 "$pss/ERR_PSS.TXT" >"$work/err_pss.txt"
grep -qF "Dokument: Fk , nr: FK 1/$suffix" "$work/err_pss.txt" ||
  e2e_fail "the PSS report does not name the return: $(cat "$work/err_pss.txt")"
grep -qF "   Dokument: Fk  nie ma ustawionego znaczenia" "$work/err_pss.txt" ||
  e2e_fail "the PSS report does not say why: $(cat "$work/err_pss.txt")"
rm -f "$pss/ERR_PSS.TXT"

# The PSS batch over every document it offers.
open_partner_menu "Eksport dokumentów PSS Społem"
keys Home Down Down Down Down Enter
generator_shown 30
keys F10
# The run's question (no range, no mark) and its report's device, in the order they come.
for ((n = 0; n < 300; n++)); do
  if on_screen "plik eksportu dla PSS Społem dla wszystkich dokumentów ?"; then
    keys T
    asked=1
    wait_gone "plik eksportu dla PSS Społem dla wszystkich"
  elif on_screen " Drukarka " && on_screen " Plik "; then
    choose_file_device "pss_raport.txt"
    wait_gone " Drukarka "
  elif on_screen "Chcesz obejrzeć plik z opisem przebiegu eksportu?"; then
    break
  fi
  sleep 0.1
done
[ -n "${asked:-}" ] || e2e_fail "the run did not ask about every document"
wait_for "Chcesz obejrzeć plik z opisem przebiegu eksportu?" 30
keys N
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
generator_gone
keys Escape
wait_gone "Eksport dokumentów PSS Społem"
keys Escape
wait_gone "Przegląd i edycja dokumentów"

# JPK_FA and JPK_MAG of the current month.
jpk_month() {
  wait_for "Okres raportowania"
  keys Down
  settled
  keys C-y
  type_text "$month"
  keys Enter
  settled
  keys C-w
}
wait_for "$MAIN_MENU"
keys Home Down Down Down Down
keys Enter
wait_for "JPK_FA"
keys Enter
wait_for "Chcesz wygenerować jednolity plik kontrolny?"
keys T
jpk_month
wait_for "Parametry generowania pliku JPK_FA"
keys C-w
wait_for "Utworzono plik JPK_FA" 60
keys Enter
wait_gone "Utworzono plik JPK_FA"
# Back in the submenu: its second entry.
wait_for "JPK_MAG"
keys Home Down
keys Enter
wait_for "Chcesz wygenerować jednolity plik kontrolny?"
keys T
jpk_month
wait_for "Parametry generowania pliku JPK_MAG"
keys C-w
wait_for "Utworzono plik JPK_MAG" 60
keys Enter
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

# The batch's report: the invoice of a short number written, the other one refused for its
# number.
iconv -f cp852 -t utf-8 "$pss/ERR_PSS.TXT" >"$work/err_pss.txt"
grep -A1 -F "Dokument: Fa , nr: FV 1/D," "$work/err_pss.txt" | grep -qF "Eksport poprawnie wykonany" ||
  e2e_fail "the PSS batch did not write the invoice: $(cat "$work/err_pss.txt")"
grep -A1 -F "Dokument: Fa , nr: FV 2/$suffix," "$work/err_pss.txt" |
  grep -qF "Numer dokumentu nie mox\`e przekroczyc\` 10 znako\`w!" ||
  e2e_fail "the PSS batch did not refuse the long number: $(cat "$work/err_pss.txt")"
! grep -qE "Dokument: (Fk|Kv)" "$work/err_pss.txt" || e2e_fail "the batch took a correction"
fa="$(find "$data" -ipath "*/JPKTMP_1/JPK_FA_$label.xml" | head -n 1)"
mag="$(find "$data" -ipath "*/JPKTMP_1/JPK_MAG_$label.xml" | head -n 1)"
[ -n "$fa" ] && [ -n "$mag" ] || e2e_fail "no JPK file: $(find "$data" -ipath '*JPKTMP_1*')"
XML_CATALOG_FILES="$schemas/catalog.xml" xmllint --nonet --noout \
  --schema "$schemas/jpk/Schemat_JPK_FA(4)_v1-0.xsd" "$fa" 2>"$work/xmllint.txt" ||
  e2e_fail "JPK_FA does not validate: $(head -c 400 "$work/xmllint.txt")"
XML_CATALOG_FILES="$schemas/catalog.xml" xmllint --nonet --noout \
  --schema "$schemas/jpk/Schemat_JPK_MAG(1)_v1-0.xsd" "$mag" 2>"$work/xmllint.txt" ||
  e2e_fail "JPK_MAG does not validate: $(head -c 400 "$work/xmllint.txt")"

fa3="$(grep -rl --include='*.xml' -e "<P_2>FK 1/$suffix</P_2>" "$cfg" | head -n 1 || true)"
[ -n "$fa3" ] || e2e_fail "no e-invoice of the return"

"$PY" - "$data" "$month" "$fa" "$mag" "$pss/DOWODY.TXT" "$suffix" "$fa3" <<'PY' ||
import sys
from decimal import Decimal as D, ROUND_HALF_UP
import xml.etree.ElementTree as ET
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, month, fa, mag, dowody, suffix = sys.argv[1:7]

def rows(name):
    t = dbf.Table(d + '/' + name + '.dbf', codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r)]

def g(x):
    return D(str(x)).quantize(D('0.01'), ROUND_HALF_UP)

kinds = {k.dokument: k for k in rows('DOKUMENT') if k.przeds == '0001' and k.zaklad == '1'}
heads = [r for r in rows('NAGLOWEK') if r.aktualny and r.data_dok and
         r.data_dok.strftime('%Y%m') == month and r.przeds == '0001' and r.zaklad == '1']
by_nr = {r.nr_dowodu.strip(): r for r in heads}
fk, kv = by_nr['FK 1/' + suffix], by_nr['KV 1/' + suffix]
assert fk.dokument == 'Fk ' and kv.dokument == 'Kv ', (fk.dokument, kv.dokument)
# Both take money off: negative totals as the program stores them.
assert fk.wartosc < 0 and fk.kw_podatku < 0 and kv.wartosc < 0 and kv.kw_podatku < 0, \
    (fk.wartosc, fk.kw_podatku, kv.wartosc, kv.kw_podatku)

# JPK_FA: every reported invoice of the month, with its sign.
ns = {'j': 'http://jpk.mf.gov.pl/wzor/2022/02/17/02171/'}
root = ET.parse(fa).getroot()
reported = {k for k, r in kinds.items() if r.uwzg_jpkfa and r.oper_kier == 's' and
            r.magazyn in ('3', '4') and r.fiskalny.strip() in ('', '0') and r.rodz_ewid.strip()}
want = {r.nr_dowodu.strip(): r for r in heads if r.dokument in reported}
got = {f.find('j:P_2A', ns).text: f for f in root.findall('j:Faktura', ns)}
assert sorted(got) == sorted(want), (sorted(got), sorted(want))
lines = {}
for l in root.findall('j:FakturaWiersz', ns):
    lines.setdefault(l.find('j:P_2B', ns).text, []).append(l)
for nr, f in got.items():
    h = want[nr]
    net, vat = g(h.wartosc), g(h.kw_podatku)
    el = {e.tag.split('}')[1]: e.text for e in f}
    p13 = sum(D(v) for k, v in el.items() if k.startswith('P_13_'))
    p14 = sum(D(v) for k, v in el.items() if k.startswith('P_14_') and not k.endswith('W'))
    assert p13 == net and p14 == vat, (nr, p13, p14, net, vat)
    assert D(el['P_15']) == net + vat, (nr, el['P_15'], net + vat)
    p11 = sum(D(l.find('j:P_11', ns).text) for l in lines.get(nr, []))
    assert p11 == net, (nr, p11, net)
assert D(root.find('j:FakturaCtrl/j:WartoscFaktur', ns).text) == \
    sum(g(h.wartosc) + g(h.kw_podatku) for h in want.values())
print('JPK_FA', len(got), 'invoices')

# The return's e-invoice: its rates, its gross and its lines with the same sign.
x = ET.parse(sys.argv[7]).getroot()
f3 = [e for e in x.iter() if e.tag.endswith('}Fa')][0]
el = {e.tag.split('}')[1]: e.text for e in f3}
p13 = sum(D(v) for k, v in el.items() if k.startswith('P_13_'))
p14 = sum(D(v) for k, v in el.items() if k.startswith('P_14_') and not k.endswith('W'))
assert p13 == g(fk.wartosc) and p14 == g(fk.kw_podatku), (p13, p14, fk.wartosc, fk.kw_podatku)
assert D(el['P_15']) == g(fk.wartosc) + g(fk.kw_podatku), el['P_15']
p11 = sum(D(w.find('{*}P_11').text) for w in f3 if w.tag.endswith('}FaWiersz'))
assert p11 == g(fk.wartosc), (p11, fk.wartosc)
print('FA(3) of the return')

# JPK_MAG: the month's sales that issue goods, neither the return nor the value correction.
ns = {'j': 'http://jpk.mf.gov.pl/wzor/2016/03/09/03093/'}
root = ET.parse(mag).getroot()
issuing = {k for k, r in kinds.items() if r.oper_kier == 's' and r.magazyn == '3' and
           r.fiskalny == '0' and r.vat == '0'}
# An issue's value is the sum of its lines, each its quantity at the price the line carries.
line_sums = {}
for r in rows('POZYCJE'):
    if r.przeds == '0001' and r.zaklad == '1':
        line_sums[r.odnosnik] = line_sums.get(r.odnosnik, D(0)) + g(D(str(r.ilosc)) * D(str(r.cena)))
want = {r.nr_dowodu.strip(): line_sums.get(r.odnosnik, D(0)) for r in heads if r.dokument in issuing}
got = {w.find('j:NumerWZ', ns).text: D(w.find('j:WartoscWZ', ns).text)
       for w in root.findall('j:WZ/j:WZWartosc', ns)}
assert got == want, (got, want)
assert 'FK 1/' + suffix not in got and 'KV 1/' + suffix not in got
print('JPK_MAG', len(got), 'issues')

# PSS: the invoices only (of any month), each one's records (price field 7, quantity field 10) adding up to
# its net.
raw = open(dowody, 'rb').read()
assert raw.endswith(b'\r\n'), raw[-20:]
per = {}
for rec in raw[:-2].split(b'\r\n'):
    f = rec.decode('cp852').split(':')
    assert len(f) == 18 and f[17] == '', f
    assert f[12] == '+', f
    per[f[11]] = per.get(f[11], D(0)) + g(D(f[6]) * D(f[9]))
offered = {k for k, r in kinds.items() if r.oper_kier == 's' and r.magazyn == '3' and
           r.vat == '0' and r.fiskalny == '0' and k != 'Sn '}
fa_heads = {r.nr_dowodu.strip(): r for r in rows('NAGLOWEK') if r.aktualny and
            r.przeds == '0001' and r.zaklad == '1' and r.dokument in offered and
            len(r.nr_dowodu.strip()) <= 10}
assert sorted(per) == sorted(fa_heads) == ['FV 1/D'], (sorted(per), sorted(fa_heads))
for nr, v in per.items():
    assert v == g(fa_heads[nr].wartosc), (nr, v, fa_heads[nr].wartosc)
print('PSS', len(per), 'documents')
PY
  e2e_fail "the month's reports do not agree with the documents"
echo "ok"
