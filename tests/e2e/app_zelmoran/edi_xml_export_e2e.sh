#!/usr/bin/env bash
# The retail chains' EDI invoice XML on a fresh demo folder. Two invoices are made first through
# the sales editor: one in euro (the demo's kind "Fw", its rate taken from the currency table)
# and one in złoty, each of two goods at two VAT rates. The customers, branch, goods and
# documents are then given the ILNs, account, barcodes and payment dates the format needs
# (through the program's layers, e2e_retail_fixture). The settings are set on their screen
# ("Wprowadzanie", "Eksport dla sieci handlowych", "Parametry eksportu XML": a target folder
# chosen with F2 in the folder picker, a file after every save); the runs "Eksport dokumentów
# XML (od 09.2007)" and "(od 04.2011)" take the five invoices of the branch (the demo's two and
# its correction, the two new ones), marked in the generator's list, into one file each (the
# second run replacing the first's files): python3 (xml.etree) finds each file well-formed in
# the UTF-8 it declares, its number, currency, lines and totals per VAT rate equal to what an
# outside reader (python3-dbf) finds in NAGLOWEK and POZYCJE (the stored złoty amounts, named
# "PLN" also for the euro invoice, each rate's VAT the sum of its stored lines and all of them the
# header's VAT), the correction with the corrected invoice's totals.
# Then, with the PC-Market file also set to follow every save, a new cash invoice is saved: both
# exports run at once; the PC-Market file and the EDI XML (of the version before 7.1) are
# written, the XML with the payment date the save's data window proposed and the header keeps.
# Usage: edi_xml_export_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_retail_fixture>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/exchange_e2e_lib.sh"
fixture="$4"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
out="$work/xml/chosen" # the folder chosen with F2 below $work/xml
pcm="$work/pcm"
mkdir -p "$out" "$pcm"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
sales_invoice Fw "A000005 2" "T000001 1"
sales_invoice Fa "A000007 1" "T000003 2"
leave_program
e2e_expect_end 0
"$fixture" "$cfg" 0001 1 || e2e_fail "the retail data were not put in place"

open_retail_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Enter
  wait_for "Przegląd i edycja dokumentów"
  keys End Up Up Up Up Enter # the submenu before the brewery exchange
  wait_for "Eksport dokumentów PC-Market"
}

settings() { # $1: 4 the XML settings, 5 the PC-Market ones; $2 the folder; $3 the title; $4
  # set: the folder chosen with F2
  if [ "$1" = 5 ]; then
    keys End # the PC-Market settings close the submenu
  else
    keys Home
    for ((i = 1; i < $1; i++)); do keys Down; done
  fi
  keys Enter
  wait_for "$3"
  [ "$1" = 5 ] && { keys Down; settled; }
  keys C-y
  if [ -n "${4:-}" ]; then
    # The folder above typed, its only subfolder chosen in the folder picker (F2).
    type_text "${2%/*}"
    keys F2
    wait_for "Wybór katalogu"
    wait_for " ${2##*/}"
    keys Down Down Enter # into the subfolder: the picker's first row chooses it
    settled
    keys Enter
    wait_gone "Wybór katalogu"
  else
    type_text "$2"
  fi
  keys Enter
  settled
  keys Left # "Tak": a file after every save
  settled
  keys C-w
  wait_gone "$3"
}

run_export() { # $1: the entry (1 or 2), $2: the report, $3: the answer to existing files
  keys Home
  [ "$1" = 2 ] && keys Down
  keys Enter
  generator_shown 30
  keys F6
  wait_for "Oznacz/Odznacz"
  keys Space Space Space Space Space Enter # the five invoices
  wait_gone "Oznacz/Odznacz"
  keys F10
  settled
  choose_file_device "$2"
  if [ -n "$3" ]; then
    wait_for "Czy zastąpić istniejący plik ?" 30
    keys "$3"
  fi
  # The generator's screen comes back after the run: Esc leaves it.
  leave_generator
  generator_gone
}

check() { # $1: the version (6 or 7)
  "$PY" - "$data" "$out" "$1" <<'PY'
import sys, os
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
import xml.etree.ElementTree as ET
from decimal import Decimal, ROUND_HALF_UP
d, out, ver = sys.argv[1], sys.argv[2], sys.argv[3]
nagl = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852'); nagl.open()
poz = dbf.Table(d + '/POZYCJE.dbf', codepage='cp852'); poz.open()
heads = {r.odnosnik.strip(): r for r in nagl if not dbf.is_deleted(r) and r.zaklad == '1'}
files = sorted(f for f in os.listdir(out) if f.endswith('.xml'))
def block(e, name):
    x = e.find(name)
    if x is not None and x.find(name) is not None:
        x = x.find(name)
    return x
# Each file is one document, found by its number.
by_number = {h.nr_dowodu.strip(): h for h in heads.values()}
docs = {}
for name in files:
    raw = open(os.path.join(out, name), 'rb').read()
    assert raw.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'), raw[:60]
    raw.decode('utf-8')
    root = ET.fromstring(raw)
    assert root.tag == 'Document-Invoice', root.tag
    docs[root.find('Invoice-Header/InvoiceNumber').text] = (name, root)
want = sorted(h.nr_dowodu.strip() for h in heads.values() if h.dokument.strip() != 'Sn')
assert sorted(docs) == want and len(want) == 5, (sorted(docs), want, files)
kinds = sorted(by_number[n].dokument.strip() for n in docs)
assert kinds == ['Fa', 'Fa', 'Fa', 'Fw', 'Kv'], kinds
two_rates = 0
for nr, (name, root) in docs.items():
    h = by_number[nr]
    kind = h.dokument.strip()
    cur = root.find('.//InvoiceCurrency')
    # The amounts are złoty, also the euro invoice's: the file names them so.
    assert cur is not None and cur.text == 'PLN', (name, cur)
    assert h.waluta.strip().upper() == ('EUR' if kind == 'Fw' else 'PLN'), (name, h.waluta)
    lines = sorted([p for p in poz if not dbf.is_deleted(p) and p.odnosnik == h.odnosnik],
                   key=lambda p: int(p.nr_poz))
    xl = root.findall('Invoice-Lines/Line/Line-Item')
    assert len(xl) == len(lines), (name, len(xl), len(lines))
    per = {}
    for x, p in zip(xl, lines):
        rate = x.find('TaxRate').text
        r = per.setdefault(rate, [0.0, 0.0])
        r[0] += p.wartosc_p
        r[1] += p.kw_podatku
        if kind != 'Kv':
            assert abs(float(x.find('NetAmount').text) - p.wartosc_p) < 0.005, name
    s = root.find('Invoice-Summary')
    if kind != 'Kv':
        two_rates += len(per) == 2
        # The stored złoty totals, also for the euro invoice.
        assert abs(float(s.find('TotalNetAmount').text) - h.wartosc) < 0.005, name
        assert abs(float(s.find('TotalGrossAmount').text) - (h.wartosc + h.kw_podatku)) < 0.005
        if kind == 'Fw':
            assert h.wal_wart > 0 and abs(h.wal_wart - h.wartosc) > 1, (h.wal_wart, h.wartosc)
        tl = s.findall('Tax-Summary/Tax-Summary-Line')
        assert len(tl) == len(per), (name, len(tl), per)
        vat = 0.0
        for t in tl:
            rate = t.find('TaxRate').text
            got = (float(t.find('TaxAbleAmount').text), float(t.find('TaxAmount').text))
            assert abs(got[0] - per[rate][0]) < 0.005, (name, rate, got, per[rate])
            # Each rate's VAT is its stored lines' VAT (the euro invoice's lines hold their euro
            # VAT turned into złoty), and for a złoty invoice also the VAT worked out from the
            # rate's net sum.
            assert abs(got[1] - per[rate][1]) < 0.005, (name, rate, got, per[rate])
            if kind != 'Fw':
                worked = float((Decimal(repr(per[rate][0])) * Decimal(rate) / 100).quantize(
                    Decimal('0.01'), rounding=ROUND_HALF_UP))
                assert abs(got[1] - worked) < 0.005, (name, rate, got, worked)
            vat += got[1]
        assert abs(vat - h.kw_podatku) < 0.005, (name, vat, h.kw_podatku)
    else:
        kor = heads[h.nr_obcego.strip()]
        assert root.find('Invoice-Header/DocumentFunctionCode').text == '3'
        prev = block(s, 'PreviousTotalNetAmount')
        assert abs(float(prev.text) - kor.wartosc) < 0.005, prev.text
        corr = block(s, 'CorrectionTotalNetAmount')
        assert h.wartosc < 0 and abs(float(corr.text) - h.wartosc) < 0.005, corr.text
        # The lines' changes add up to the correction's net.
        change = sum(float(block(x, 'CorrectionNetAmount').text) for x in xl)
        assert abs(change - h.wartosc) < 0.005, (change, h.wartosc)
        assert (block(s, 'PreviousTotalTaxableBasis') is not None) == (ver == '7')
assert two_rates == 3, two_rates
print('ok')
PY
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_retail_menu
settings 4 "$out" "Parametry generowania plików w formacie XML" F2
run_export 1 xml6_raport.txt ""
r="$(check 6 2>&1)" || e2e_fail "the files of version 7.1: $r"
run_export 2 xml7_raport.txt W
r="$(check 7 2>&1)" || e2e_fail "the files of version 7.49: $r"
for f in xml6_raport.txt xml7_raport.txt; do
  report="$(find "$work" -name "$f" | head -n 1)"
  grep -aqF "Wyeksportowany do pliku: fa1.xml" "$report" || e2e_fail "the report $f: $(cat "$report")"
done

# After a save: the EDI XML (version setting before 7.1) and the PC-Market file at once.
settings 5 "$pcm" "Parametry generowania plików w formacie PC-Market"
rm -f "$out"/*.xml
keys Escape
wait_gone "Eksport dokumentów PC-Market"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
new_invoice_to_discount_question
keys N
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"
settled
type_text "A000005"
keys Enter
wait_for "Naz. Zeszyt A5 5"
type_text "2"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "386.40"
keys Enter
wait_for "% bon."
keys Enter
wait_for "NETTO:          386.40"
settled
refused=""
xml_refused() {
  on_screen "Błędna data płatności !" && refused=1
  keys Enter
}
# Each export tells the file it wrote in a window of the same words: the line shown is waited
# out, not the words.
file_written() {
  local line
  line="$(screen_line "Dokument został zapisany w pliku:")"
  keys Enter
  wait_gone "$line"
}
SAVE_ANSWERS+=("Dokument został zapisany w pliku:|@file_written" "Podczas generowania pliku:|@xml_refused|!")
save_invoice
[ -z "$refused" ] || e2e_fail "the EDI XML refused an invoice with its payment date"
xmlf="$(find "$out" -name '*.xml' | head -n 1)"
[ -n "$xmlf" ] || e2e_fail "no EDI XML after the save: $(ls "$out")"
pcmf="$(find "$pcm" -name '*.txt' | head -n 1)"
[ -n "$pcmf" ] || e2e_fail "no PC-Market file after the save: $(ls "$pcm")"
r="$("$PY" - "$data" "$pcmf" "$xmlf" <<'PY' 2>&1
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, pcmf, xmlf = sys.argv[1], sys.argv[2], sys.argv[3]
t = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852'); t.open()
h = max((r for r in t if not dbf.is_deleted(r)), key=lambda r: int(r.odnosnik))
raw = open(pcmf, 'rb').read().decode('cp852')
assert 'Numer=' + h.nr_dowodu.strip() + '\r\n' in raw, raw[:200]
assert 'Brutto=%.2f\r\n' % (h.wartosc + h.kw_podatku) in raw
# the payment date the data window proposed is in the header and in the EDI XML
assert h.data_plat and h.data_plat >= h.data_dok, (h.data_plat, h.data_dok)
xml = open(xmlf, 'rb').read().decode('utf-8', 'replace')
assert h.data_plat.isoformat() in xml, (h.data_plat, xml[:300])
print('ok')
PY
)" || e2e_fail "the files after the save: $r"
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
wait_gone "Ins-Dodanie dokumentu"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0
echo "ok"
