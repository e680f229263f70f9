#!/usr/bin/env bash
# The retail chains' EDI invoice XML on a fresh demo folder, its customers, branch, goods and
# documents given the ILNs, account, barcodes and payment dates the format needs (through the
# program's layers, e2e_retail_fixture). The settings are set on their screen ("Wprowadzanie",
# "Eksport dla sieci handlowych", "Parametry eksportu XML": a target folder, a file after every
# save); the runs "Eksport dokumentów XML (od 09.2007)" and "(od 04.2011)" take a sales invoice
# and the demo's correction, marked in the generator's list, into one file each (the second run
# replacing the first's files): python3 (xml.etree) finds each file well-formed in the UTF-8 it
# declares, its number, lines and totals per VAT rate equal to what an outside reader
# (python3-dbf) finds in NAGLOWEK and POZYCJE, the correction with the corrected invoice's totals.
# Then, with the PC-Market file also set to follow every save, a new cash invoice is saved: both
# exports run at once; the PC-Market file is written, while the EDI XML (of the version before
# 7.1) refuses the invoice for its missing payment date (the save gives a cash invoice none),
# saying so in its closing window and writing no file.
# Usage: edi_xml_export_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_retail_fixture>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
fixture="$4"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
out="$work/xml"
pcm="$work/pcm"
mkdir -p "$out" "$pcm"
"$fixture" "$cfg" 0001 1 || e2e_fail "the retail data were not put in place"

open_retail_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Enter
  wait_for "Przegląd i edycja dokumentów"
  keys End Up Up Up Up Enter # the submenu before the brewery exchange
  wait_for "Eksport dokumentów PC-Market"
}

settings() { # $1: 4 the XML settings, 5 the PC-Market ones; $2 the folder; $3 the title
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
  type_text "$2"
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
  wait_for "F10-Wykonanie" 30
  keys F6
  wait_for "Oznacz/Odznacz"
  keys Space Down Space Enter # the first invoice and the correction
  wait_gone "Oznacz/Odznacz"
  keys F10
  settled
  choose_file_device "$2"
  if [ -n "$3" ]; then
    wait_for "Czy zastąpić istniejący plik ?" 30
    keys "$3"
  fi
  wait_gone "F10-Wykonanie" 30
}

check() { # $1: the version (6 or 7)
  "$PY" - "$data" "$out" "$1" <<'PY'
import sys, os
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
import xml.etree.ElementTree as ET
d, out, ver = sys.argv[1], sys.argv[2], sys.argv[3]
nagl = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852'); nagl.open()
poz = dbf.Table(d + '/POZYCJE.dbf', codepage='cp852'); poz.open()
heads = {r.odnosnik.strip(): r for r in nagl if not dbf.is_deleted(r) and r.zaklad == '1'}
files = sorted(f for f in os.listdir(out) if f.endswith('.xml'))
assert files == ['fa1.xml', 'fk1.xml'], files
def block(e, name):
    x = e.find(name)
    if x is not None and x.find(name) is not None:
        x = x.find(name)
    return x
for name, ref in (('fa1.xml', '1'), ('fk1.xml', '5')):
    raw = open(os.path.join(out, name), 'rb').read()
    assert raw.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'), raw[:60]
    raw.decode('utf-8')
    root = ET.fromstring(raw)
    assert root.tag == 'Document-Invoice', root.tag
    h = heads[ref]
    assert root.find('Invoice-Header/InvoiceNumber').text == h.nr_dowodu.strip()
    lines = sorted([p for p in poz if not dbf.is_deleted(p) and p.odnosnik == h.odnosnik],
                   key=lambda p: int(p.nr_poz))
    xl = root.findall('Invoice-Lines/Line/Line-Item')
    assert len(xl) == len(lines), (len(xl), len(lines))
    per = {}
    for x, p in zip(xl, lines):
        rate = x.find('TaxRate').text
        r = per.setdefault(rate, [0.0, 0.0])
        r[0] += p.wartosc_p
        r[1] += p.kw_podatku
        if ref == '1':
            assert abs(float(x.find('NetAmount').text) - p.wartosc_p) < 0.005
    s = root.find('Invoice-Summary')
    if ref == '1':
        assert abs(float(s.find('TotalNetAmount').text) - h.wartosc) < 0.005
        assert abs(float(s.find('TotalGrossAmount').text) - (h.wartosc + h.kw_podatku)) < 0.005
        tl = s.findall('Tax-Summary/Tax-Summary-Line')
        assert len(tl) == len(per), (len(tl), per)
        for t in tl:
            rate = t.find('TaxRate').text
            assert abs(float(t.find('TaxAbleAmount').text) - per[rate][0]) < 0.005, rate
            assert abs(float(t.find('TaxAmount').text) - per[rate][1]) < 0.005, rate
    else:
        kor = heads[h.nr_obcego.strip()]
        assert root.find('Invoice-Header/DocumentFunctionCode').text == '3'
        prev = block(s, 'PreviousTotalNetAmount')
        assert abs(float(prev.text) - kor.wartosc) < 0.005, prev.text
        corr = block(s, 'CorrectionTotalNetAmount')
        assert abs(float(corr.text) - h.wartosc) < 0.005, corr.text
        assert (block(s, 'PreviousTotalTaxableBasis') is not None) == (ver == '7')
print('ok')
PY
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_retail_menu
settings 4 "$out" "Parametry generowania plików w formacie XML"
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
SAVE_ANSWERS+=("Dokument został zapisany w pliku:|Enter|!" "Podczas generowania pliku:|@xml_refused|!")
save_invoice
[ -n "$refused" ] || e2e_fail "the EDI XML did not tell why it refused the invoice"
[ -z "$(find "$out" -name '*.xml')" ] || e2e_fail "an EDI XML of a refused invoice: $(ls "$out")"
pcmf="$(find "$pcm" -name '*.txt' | head -n 1)"
[ -n "$pcmf" ] || e2e_fail "no PC-Market file after the save: $(ls "$pcm")"
r="$("$PY" - "$data" "$pcmf" <<'PY' 2>&1
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, pcmf = sys.argv[1], sys.argv[2]
t = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852'); t.open()
h = max((r for r in t if not dbf.is_deleted(r)), key=lambda r: int(r.odnosnik))
raw = open(pcmf, 'rb').read().decode('cp852')
assert 'Numer=' + h.nr_dowodu.strip() + '\r\n' in raw, raw[:200]
assert 'Brutto=%.2f\r\n' % (h.wartosc + h.kw_podatku) in raw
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
