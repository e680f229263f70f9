#!/usr/bin/env bash
# The JPK_MAG file of a month made from the menu on a fresh demo folder ("Jednolite pliki
# kontrolne", "JPK_MAG"), the parameters and the period as proposed (the previous month, which
# holds the demo's invoice and undocumented sale of a month ago). The run makes a file that
# validates against JPK_MAG(1) (xmllint with the schemas' catalog), whose issues (WZ) are the
# month's sales an outside reader (python3-dbf) finds in NAGLOWEK, with their values and control
# sum; the undocumented sale, which has no customer of the register by nature, is issued to
# "Sprzedaż niefakturowana"; the run's error log holds no entry.
# Usage: jpk_mag_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
find_schemas
month="$(date -d "$(date +%Y-%m-15) -1 month" +%Y%m)"
label="${month:0:4}_${month:4:2}"

# The month's issues: the current documents of the sale kinds that move stock ("3"), the
# counter's sales (fiscal receipts, a register's day of sales) among them, but no deposit
# document and no value correction: number, value.
issues() {
  "$PY" - "$data" "$month" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, month = sys.argv[1], sys.argv[2]
kinds = dbf.Table(d + '/DOKUMENT.dbf', codepage='cp852')
kinds.open()
wz = {k.dokument for k in kinds if not dbf.is_deleted(k) and k.przeds == '0001'
      and k.zaklad == '1' and k.oper_kier == 's' and k.magazyn == '3'
      and k.fiskalny in ('0', '1', '2') and k.vat != '1'}
from decimal import Decimal as D, ROUND_HALF_UP
def g(x):
    return D(str(x)).quantize(D('0.01'), ROUND_HALF_UP)
# An issue's value is the sum of its lines, each its quantity at the price the line carries.
p = dbf.Table(d + '/POZYCJE.dbf', codepage='cp852')
p.open(dbf.READ_ONLY)
lines = {}
for r in p:
    if dbf.is_deleted(r) or r.przeds != '0001' or r.zaklad != '1':
        continue
    lines[r.odnosnik] = lines.get(r.odnosnik, D(0)) + g(D(str(r.ilosc)) * D(str(r.cena)))
p.close()
t = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
for r in t:
    if dbf.is_deleted(r) or not r.aktualny or r.dokument not in wz or not r.data_dok:
        continue
    if r.data_dok.strftime('%Y%m') != month or r.przeds != '0001' or r.zaklad != '1':
        continue
    print(r.dokument.strip() + ' ' + r.nr_dowodu.strip() + '|%.2f' % lines.get(r.odnosnik, D(0)))
t.close()
PY
}
issues >"$work/issues.txt"
grep -q '^Sn ' "$work/issues.txt" || { echo "no undocumented sale in $month"; exit 77; }
sn="$(grep '^Sn ' "$work/issues.txt" | head -n 1 | cut -d'|' -f1)"

run_jpk_mag() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Down Down
  keys Enter
  wait_for "JPK_MAG"
  keys Down
  keys Enter
  wait_for "Chcesz wygenerować jednolity plik kontrolny?"
  keys T
  # The period first (the previous month proposed), then the run's parameters.
  wait_for "Okres raportowania"
  wait_for "$month"
  keys C-w
  wait_for "Parametry generowania pliku JPK_MAG"
  keys C-w
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 "ZEL_SCHEMAS=$schemas"
run_jpk_mag
wait_for "Utworzono plik JPK_MAG" 60
# The file is named as the operator knows the data folder, not by the station's own folders.
wait_for 'C:\LUMA_WRK\'
on_screen "$work" && e2e_fail "the message names the station's folder: $(screen_line "Utworzono")"
keys Enter
xml="$(find "$data" -ipath "*/JPKTMP_1/JPK_MAG_$label.xml" | head -n 1)"
[ -n "$xml" ] || e2e_fail "no JPK_MAG file"
XML_CATALOG_FILES="$schemas/catalog.xml" xmllint --nonet --noout \
  --schema "$schemas/jpk/Schemat_JPK_MAG(1)_v1-0.xsd" "$xml" 2>"$work/xmllint.txt" ||
  e2e_fail "the file does not validate: $(head -c 400 "$work/xmllint.txt")"
"$PY" - "$xml" "$work/issues.txt" "$sn" <<'PY' || e2e_fail "the file does not hold the month's issues"
import sys
import xml.etree.ElementTree as ET
ns = {'j': 'http://jpk.mf.gov.pl/wzor/2016/03/09/03093/'}
root = ET.parse(sys.argv[1]).getroot()
# Each issue by its number as the document holds it and the screens show it (no kind code).
want = dict(l.strip().split('|') for l in open(sys.argv[2]) if l.strip())
want = {k.split(' ', 1)[1]: v for k, v in want.items()}
got = {w.find('j:NumerWZ', ns).text: w.find('j:WartoscWZ', ns).text
       for w in root.findall('j:WZ/j:WZWartosc', ns)}
assert got == want, (got, want)
assert root.find('j:WZ/j:WZCtrl/j:LiczbaWZ', ns).text == str(len(want))
assert root.find('j:WZ/j:WZCtrl/j:SumaWZ', ns).text == \
    '%.2f' % sum(float(v) for v in want.values())
for line in root.findall('j:WZ/j:WZWiersz', ns):
    assert line.find('j:Numer2WZ', ns).text in want
# The undocumented sale, without a customer, is issued to the retail sale.
sn = sys.argv[3].split(' ', 1)[1]
to = [w.find('j:OdbiorcaWZ', ns).text for w in root.findall('j:WZ/j:WZWartosc', ns)
      if w.find('j:NumerWZ', ns).text == sn]
assert to == ['Sprzedaż niefakturowana'], to
print('checked', len(want), 'issues')
PY
log="$(find "$data" -ipath "*/JPKTMP_1/JPK_MAG.err" | head -n 1)"
[ -n "$log" ] || e2e_fail "no error log"
[ "$(grep -c . "$log")" -eq 3 ] || e2e_fail "the error log has entries: $(cat "$log")"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
echo "ok"
