#!/usr/bin/env bash
# The JPK_FA file of a month made from the menu on a fresh demo folder ("Jednolite pliki
# kontrolne", "JPK_FA"): the period window and the run's parameters as proposed (the previous
# month, which holds the demo's invoice of a month ago, typed again with a digit too many, which
# the month's six places refuse). The file validates against the official schema (xmllint
# with the schemas' catalog), lists the month's reported invoices that an outside reader
# (python3-dbf) finds in NAGLOWEK with their gross sum, each by its number as the document holds
# it and the screens show it (P_2A, and P_2B of its lines), the buyers' addresses with their
# postal codes written "31-000", and the run's error log holds no entry.
# Then an invoice of that month loses its customer: the run says the data are wrong, the error
# log names the invoice and no file is made.
# Usage: jpk_fa_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
E2E_LEDGER_SKIP="index: the script takes an invoice's customer away in NAGLOWEK (python3-dbf) without its index
identity: the script takes an invoice's customer away by hand"

data="$cfg/P0001"
PY=/usr/bin/python3
find_schemas

# The previous month (YYYYMM), the period the window proposes.
month="$(date -d "$(date +%Y-%m-15) -1 month" +%Y%m)"
label="${month:0:4}_${month:4:2}"

# The reported invoices of the month: count and gross sum; their numbers into numbers.txt.
expected() {
  "$PY" - "$data" "$month" "$work/numbers.txt" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, month = sys.argv[1], sys.argv[2]
kinds = dbf.Table(d + '/DOKUMENT.dbf', codepage='cp852')
kinds.open()
reported = set()
for k in kinds:
    if dbf.is_deleted(k) or k.przeds != '0001' or k.zaklad != '1':
        continue
    if k.uwzg_jpkfa and k.oper_kier == 's' and k.magazyn in ('3', '4') \
            and k.fiskalny.strip() in ('', '0') and k.rodz_ewid.strip():
        reported.add(k.dokument)
t = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
n, gross, numbers = 0, 0.0, []
for r in t:
    if dbf.is_deleted(r) or not r.aktualny or r.dokument not in reported:
        continue
    if r.data_dok and r.data_dok.strftime('%Y%m') == month:
        n += 1
        gross += r.wartosc + r.kw_podatku
        numbers.append(r.nr_dowodu.strip())
open(sys.argv[3], 'w').write(''.join(x + '\n' for x in numbers))
print(n, '%.2f' % gross)
PY
}
read -r count gross <<<"$(expected)"
# The demo's invoice of a month ago lies in the current month on the last days of a long month.
[ "$count" -gt 0 ] || { echo "no demo invoice in $month"; exit 77; }

run_jpk_fa() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Down Down
  keys Enter
  wait_for "JPK_FA"
  keys Enter
  wait_for "Chcesz wygenerować jednolity plik kontrolny?"
  keys T
  wait_for "Okres raportowania"
  wait_for "$month"
  # The month typed again with a digit past its six places, which the field refuses: the run
  # takes the month typed, never another one the extra digit would make of it.
  keys Enter
  settled
  type_text "${month}7"
  keys C-w
  wait_for "Parametry generowania pliku JPK_FA"
  keys C-w
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 "ZEL_SCHEMAS=$schemas"
run_jpk_fa
wait_for "Utworzono plik JPK_FA" 60
keys Enter
xml="$(find "$data" -ipath "*/JPKTMP_1/JPK_FA_$label.xml" | head -n 1)"
[ -n "$xml" ] || e2e_fail "no JPK_FA file"
XML_CATALOG_FILES="$schemas/catalog.xml" xmllint --nonet --noout \
  --schema "$schemas/jpk/Schemat_JPK_FA(4)_v1-0.xsd" "$xml" 2>"$work/xmllint.txt" ||
  e2e_fail "the file does not validate: $(head -c 400 "$work/xmllint.txt")"
"$PY" - "$xml" "$count" "$gross" "$work/numbers.txt" <<'PY'
import sys
import xml.etree.ElementTree as ET
ns = {'j': 'http://jpk.mf.gov.pl/wzor/2022/02/17/02171/'}
root = ET.parse(sys.argv[1]).getroot()
invoices = root.findall('j:Faktura', ns)
assert len(invoices) == int(sys.argv[2]), (len(invoices), sys.argv[2])
assert root.find('j:FakturaCtrl/j:LiczbaFaktur', ns).text == sys.argv[2]
assert root.find('j:FakturaCtrl/j:WartoscFaktur', ns).text == sys.argv[3], sys.argv[3]
total = sum(float(f.find('j:P_15', ns).text) for f in invoices)
assert '%.2f' % total == sys.argv[3], total
numbers = sorted(l.rstrip('\n') for l in open(sys.argv[4]))
assert sorted(f.find('j:P_2A', ns).text for f in invoices) == numbers, numbers
lines = root.findall('j:FakturaWiersz', ns)
assert lines and all(l.find('j:P_2B', ns).text in numbers for l in lines), numbers
assert len(lines) == int(root.find('j:FakturaWierszCtrl/j:LiczbaWierszyFaktur', ns).text)
assert '%.2f' % sum(float(l.find('j:P_11', ns).text) for l in lines) == \
    root.find('j:FakturaWierszCtrl/j:WartoscWierszyFaktur', ns).text
# The buyers' postal codes, kept as five digits, are written with their hyphen.
import re
for f in invoices:
    address = f.find('j:P_3B', ns).text
    assert re.search(r'\b\d{2}-\d{3}\b', address) and not re.search(r'\b\d{5}\b', address), address
PY
log="$(find "$data" -ipath "*/JPKTMP_1/JPK_FA.err" | head -n 1)"
[ "$(grep -c . "$log")" -eq 3 ] || e2e_fail "the error log has entries: $(cat "$log")"

# An invoice of the month without its customer.
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
broken="$("$PY" - "$data" "$month" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open(dbf.READ_WRITE)
for r in t:
    if not dbf.is_deleted(r) and r.aktualny and r.dokument == 'Fa ' and r.data_dok \
            and r.data_dok.strftime('%Y%m') == sys.argv[2]:
        with r:
            r.kontrahent = ''
        print(r.nr_dowodu.strip())
        break
PY
)"
[ -n "$broken" ] || e2e_fail "no invoice to break"
rm -f "$xml"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 "ZEL_SCHEMAS=$schemas"
run_jpk_fa
wait_for "W danych wykryto błędy" 60
keys Enter
grep -qF "Dokument Fa nr $broken" "$log" || e2e_fail "the log does not name the invoice: $(cat "$log")"
grep -qF "brak kontrahenta" "$log" || e2e_fail "the log does not say what is wrong: $(cat "$log")"
[ ! -e "$xml" ] || e2e_fail "a file was made from wrong data"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
echo "ok"
