#!/usr/bin/env bash
# The suite-XML export on a fresh demo folder. The export settings are set on their screen
# ("Wprowadzanie", "Wymiana danych VORNA-XML", "Parametry eksportu": a target folder, a file
# after every save); the export run ("Eksport dokumentów") takes the demo's two sales invoices
# (one at two VAT rates) and its correction invoice, marked in the generator's list, into one
# file: python3 (xml.etree) finds the file declared in code page 852, both invoices with the
# numbers, parties, lines, rates and totals an outside reader (python3-dbf) finds in NAGLOWEK
# and POZYCJE, and the discount correction as a KF naming the corrected invoice. Then a new
# invoice is saved: its own file is written at once, holding that invoice only. Between them a
# run selected by the customer's country code writes that customer's documents only.
# Usage: vxml_export_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
out="$work/vxml"
mkdir -p "$out"

open_vxml_entry() { # $1: 0 the export, 1 its settings (after the import)
  wait_for "$MAIN_MENU"
  keys Home Down Down Enter
  wait_for "Przegląd i edycja dokumentów"
  keys End Up Enter # the submenu before "Zamówienia"
  wait_for "Eksport dokumentów"
  [ "$1" = 1 ] && keys Down Down
  keys Enter
}

# The customer of the first invoice gets the country code a later run selects by.
picked="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d = sys.argv[1]
nagl = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852'); nagl.open()
first = [r for r in nagl if not dbf.is_deleted(r) and r.odnosnik.strip() == '1'][0]
kontr = dbf.Table(d + '/KONTRAHE.dbf', codepage='cp852'); kontr.open(dbf.READ_WRITE)
for r in kontr:
    if not dbf.is_deleted(r) and r.przeds == first.przeds and r.kontrahent == first.kontrahent:
        with r:
            r.kod_kraju = 'DE'
print(first.kontrahent)
PY
)"
[ -n "$picked" ] || e2e_fail "no customer of the first invoice"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_vxml_entry 1
wait_for "Parametry generowania plików w formacie XML"
keys C-y
type_text "$out"
keys Enter
wait_for "Generować bezpośrednio po wystawieniu dokumentu:"
keys Left
settled
keys C-w
wait_gone "Parametry generowania plików w formacie XML"

# The export run over the three marked documents.
keys Up Up Enter
generator_shown 30
keys F6
wait_for "Oznacz/Odznacz"
keys Space Space Space Enter
wait_gone "Oznacz/Odznacz"
keys F10
settled
choose_file_device "vxml_raport.txt"
wait_for "Plik eksportu VORNA-XML" 30
keys Enter
wait_for "Eksport do pliku zakończony pomyślnie" 30
keys Enter
wait_gone "Eksport do pliku zakończony pomyślnie"
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
generator_gone
keys Escape
wait_gone "Eksport dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
xml="$(find "$out" -name 'qx*.xml' | head -n 1)"
[ -n "$xml" ] || e2e_fail "no export file in $out: $(ls "$out")"
head -c 60 "$xml" | grep -qF 'encoding="IBM852"' || e2e_fail "not declared in code page 852"

check() { # $1 file, $2 the invoices' references, $3 the number of corrections
  "$PY" - "$data" "$1" "$2" "${3:-0}" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
import xml.etree.ElementTree as ET
d, path, refs, ncor = sys.argv[1], sys.argv[2], sys.argv[3].split(','), int(sys.argv[4])
root = ET.parse(path).getroot()
assert root.tag == 'VORNA_Eksport', root.tag
idp = root.find('Id_pliku')
assert [c.tag for c in idp] == ['Id_Producenta', 'Telefon', 'Fax', 'Email', 'Wersja', 'Data',
                                'Czas', 'StandardPl'], [c.tag for c in idp]
assert idp.find('Wersja').text == '33.02' and idp.find('StandardPl/StandardPl').text == '3'
nagl = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852'); nagl.open()
poz = dbf.Table(d + '/POZYCJE.dbf', codepage='cp852'); poz.open()
kontr = dbf.Table(d + '/KONTRAHE.dbf', codepage='cp852'); kontr.open()
names = {r.kontrahent: r.nazwa.strip() for r in kontr if not dbf.is_deleted(r)}
heads = {r.odnosnik.strip(): r for r in nagl if not dbf.is_deleted(r)}
alldocs = root.findall('Dane-dokumenty/Dokument')
docs = [x for x in alldocs if x.find('TypDokumentu').text == '1']
assert len(docs) == len(refs), (len(docs), refs)
# The demo's discount correction: a value correction (type 2, KF) naming the corrected invoice,
# its footer the correction's net, negative as it is.
cors = [x for x in alldocs if x.find('TypDokumentu').text == '2']
assert len(cors) == ncor and len(alldocs) == len(refs) + ncor, len(alldocs)
for c in cors:
    n = c.find('DaneDokumentu/KF/Naglowek')
    assert n.find('SymbolDokumKoryg/SymbolDokumKoryg').text == 'Fa'
    assert n.find('NumerDokumKoryg').text == heads['1'].nr_dowodu.strip()
    assert n.find('Kupujacy/Nazwa') is not None
    assert c.findall('DaneDokumentu/KF/Tabela-pozycje/Pozycja')
    h = heads['5']
    st = c.find('DaneDokumentu/KF/Stopka')
    assert h.wartosc < 0 and abs(float(st.find('WartoscNETTO').text) - h.wartosc) < 0.005, \
        (st.find('WartoscNETTO').text, h.wartosc)
rates = set()
for doc, ref in zip(docs, refs):
    h = heads[ref]
    assert doc.find('TypDokumentu').text == '1'
    fv = doc.find('DaneDokumentu/FV')
    n = fv.find('Naglowek')
    assert n.find('NumerDokumentu').text == h.nr_dowodu.strip(), n.find('NumerDokumentu').text
    assert n.find('SymbolDokumentu/SymbolDokumentu').text == h.dokument.strip()
    assert n.find('DataDokumentu').text == h.data_dok.strftime('%d.%m.%Y')
    assert n.find('Kupujacy/Nazwa').text == names[h.kontrahent], n.find('Kupujacy/Nazwa').text
    lines = [p for p in poz if not dbf.is_deleted(p) and p.odnosnik == h.odnosnik]
    xl = fv.findall('Tabela-pozycje/Pozycja')
    assert len(xl) == len(lines), (len(xl), len(lines))
    for x, p in zip(xl, sorted(lines, key=lambda p: int(p.nr_poz))):
        assert float(x.find('WartoscNETTO').text) == round(p.wartosc_p, 2)
        assert x.find('Towar/Skrot').text == p.material.strip()
        rates.add(x.find('StawkaVAT/ProcentVAT').text)
    st = fv.find('Stopka')
    assert abs(float(st.find('WartoscNETTO').text) - h.wartosc) < 0.005
    assert abs(float(st.find('WartoscBRUTTO/WartoscBRUTTO').text) - (h.wartosc + h.kw_podatku)) < 0.005
print(len(rates))
PY
}
nrates="$(check "$xml" 1,3 1)" || e2e_fail "the export file does not hold the invoices: $nrates"
[ "$nrates" -ge 2 ] || e2e_fail "the invoices are not at two VAT rates"
report="$(find "$work" -name 'vxml_raport.txt' | head -n 1)"
[ -n "$report" ] || e2e_fail "no run report"
grep -aqF "Dokument poprawny" "$report" || e2e_fail "the report: $(cat "$report")"
[ "$(grep -acF "Dokument poprawny" "$report")" -eq 3 ] ||
  e2e_fail "the correction is not written: $(cat "$report")"

# A run selected by a condition on the customer's country code (the selection table's last
# column, "=" "DE") writes the documents of that customer only.
rm -f "$out"/*.xml
open_vxml_entry 0
generator_shown 30
keys C-NPage
wait_for "NIP UE kontrahenta"
keys Enter Enter
settled
type_text "DE"
keys Enter
settled
keys F10
wait_for "wybranych dokumentów" 30
keys T
settled
choose_file_device "vxml_raport2.txt"
wait_for "Plik eksportu VORNA-XML" 30
keys Enter
wait_for "Eksport do pliku zakończony pomyślnie" 30
keys Enter
wait_gone "Eksport do pliku zakończony pomyślnie"
leave_generator
generator_gone
keys Escape
wait_gone "Eksport dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
xml="$(find "$out" -name '*.xml' | head -n 1)"
[ -n "$xml" ] || e2e_fail "no file of the selected run in $out: $(ls "$out")"
"$PY" - "$data" "$xml" "$picked" <<'PY' || e2e_fail "the selected run's file: $(cat "$xml")"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
import xml.etree.ElementTree as ET
d, path, picked = sys.argv[1], sys.argv[2], sys.argv[3]
nagl = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852'); nagl.open()
owner = {r.nr_dowodu.strip(): r.kontrahent.strip() for r in nagl
         if not dbf.is_deleted(r) and r.przeds == '0001'}
first = [r.nr_dowodu.strip() for r in nagl if not dbf.is_deleted(r) and r.odnosnik.strip() == '1']
got = [n.text for n in ET.parse(path).getroot().iterfind(
    'Dane-dokumenty/Dokument/DaneDokumentu/*/Naglowek/NumerDokumentu')]
assert first[0] in got, (first, got)
assert all(owner.get(n) == picked.strip() for n in got), (got, picked)
assert len(got) < len([n for n, k in owner.items()]), got
PY

# The export after issuing: a new invoice saved writes its own file at once.
rm -f "$out"/*.xml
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
SAVE_ANSWERS+=("Plik eksportu VORNA-XML|Enter" "Eksport do pliku zakończony pomyślnie|Enter|!")
save_invoice
wait_for "FV 3/${E2E_NOW_MY}"
single="$(find "$out" -name '*.xml' | head -n 1)"
[ -n "$single" ] || e2e_fail "no file after the save"
ref="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852'); t.open()
print(max(int(r.odnosnik) for r in t if not dbf.is_deleted(r)))
PY
)"
check "$single" "$ref" >/dev/null || e2e_fail "the file after the save does not hold the invoice"
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
wait_gone "Ins-Dodanie dokumentu"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0
echo "ok"
