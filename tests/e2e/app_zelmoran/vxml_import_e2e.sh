#!/usr/bin/env bash
# The suite-XML round trip on a fresh demo folder. In enterprise 0001 the operator makes, through
# the program's own screens, a goods issue (Wz) for AGRO15, a return correction of the second
# invoice, an internal issue (Ww) and an internal receipt (Pw), and an order of AGRO15 (Zm) with
# its realisation date and reservation; then the export ("Eksport dokumentów") writes them with
# the demo's two invoices (lines at two VAT rates) and its correction into one file. The program
# is started again in enterprise 0002, whose stock may go below zero, and its import ("Import
# dokumentów" beside the export) reads the file from the folder set on its general settings,
# with the conversions as they come. The first run posts the invoices, the goods issue, the
# order and the internal pair as 0002's own (headers, lines, values, the stock issued and
# received, the order moving no stock and reserving nothing, the buyers added once each) and
# reports both corrections as a type it does not support, going on past them; the second run of
# the same file posts nothing and reports every document as imported by the first. An outside
# reader (python3-dbf) checks 0002's tables against 0001's documents and both runs in the file's
# report table.
# Usage: vxml_import_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
# The warehouse documents' helpers and the answers their saves need, beside the sales ones.
sales_answers=("${SAVE_ANSWERS[@]}")
source "$(dirname "$0")/warehouse_e2e_lib.sh"
warehouse_answers=("${SAVE_ANSWERS[@]}")
SAVE_ANSWERS=("${sales_answers[@]}")

PY=/usr/bin/python3
out="$work/vxml"
mkdir -p "$out"

open_vxml_entry() { # $1: 0 the export, 1 the import, 2 the export's settings
  wait_for "$MAIN_MENU"
  keys Home Down Down Enter
  wait_for "Przegląd i edycja dokumentów"
  keys End Up Enter # the submenu before "Zamówienia"
  wait_for "Eksport dokumentów"
  settled
  keys Home
  case "$1" in 1) keys Down ;; 2) keys Down Down ;; esac
  keys Enter
}

# From the import's menu, one run of a file, no report printed, the file kept; the import's
# menu closes after it. The closing message says how many of the file's documents came in.
import_run() { # $1: the file's row in the file list (1: the first, by name), $2: the closing
  # message
  wait_for "Wykonanie importu"
  settled
  keys End Enter
  wait_for "Wybór pliku z importem danych"
  settled
  for ((i = 1; i < $1; i++)); do keys Down; done
  keys Enter
  wait_for "Przeprowadzić import danych z wybranego pliku ?"
  keys T
  wait_for "Chcesz obejrzeć raport z jego przebiegu?" 60
  on_screen "$2" || e2e_fail "the run's closing message is not \"$2\""
  keys N
  wait_for "Usunąć plik importu"
  keys N
  wait_gone "Usunąć plik importu"
}

# The stock cards of enterprise 0002 as an outside reader sees them (JSON).
stock_of_0002() {
  "$PY" - "$cfg" <<'PY'
import sys, glob, json
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
path = [p for p in glob.glob(sys.argv[1] + '/*/STAN_MAG.dbf') if 'P0002' in p.upper()][0]
t = dbf.Table(path, codepage='cp852')
t.open()
cards = {}
for r in t:
    if not dbf.is_deleted(r) and r.filt.strip() == '11':
        cards[(r.material.strip() + '|' + str(int(r.magazyn)))] = float(r.ilosc)
print(json.dumps(cards))
PY
}

# Enterprise 0001: the documents the demo lacks, made as an operator makes them.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
# A goods issue of 2 A000005 for AGRO15: the kind Wz typed over the proposed Fa.
new_invoice_for_agro15
keys Enter
wait_for "Dokument Fa"
type_text "Wz"
keys Enter
wait_for "Wydanie zewnętrzne"
to_items
add_line A000005 2
wait_for "NETTO:          386.40"
save_invoice
wait_for "WZ 1/12/2026"
# A return correction of the second invoice (the register stands on it: four rows above the
# goods issue, by kind, date and number): one T000001 back from HURT1.
for _ in 1 2 3 4; do keys Up; done
wait_for "T000009"
return_correction_line T000001 "Sok jabłkowy 1" 1 "Na podst. dok. Fa  Nr FV 2/12/2026" \
  "Dokument Fk" "Faktura korygująca" "FK      1/12/2026" "Wpisać podp. bonif. indywidualnej ?" \
  "Podpowiedź ceny z narzutem ?"
wait_for "NETTO:          250.40"
save_invoice
wait_for "FK 1/12/2026"
# An internal issue of 1 A000005 from its lot at 112.06 and an internal receipt of 4 T000001
# at 20.00 (the second line beginning with W, the second beginning with P).
SAVE_ANSWERS=("${warehouse_answers[@]}")
new_document_menu
internal_document "W W" "Wydanie z magazynu"
internal_item A000005 112.06 1
keys C-w
finish_save
new_document_menu
internal_document "P P" "Przyjęcie do magazynu"
internal_item T000001 20.00 4
keys C-w
finish_save
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
wait_for "$MAIN_MENU"
# An order of 3 A000005 for AGRO15 from its register ("Zamówienia", "Zamówienia odbiorców wg
# dokumentów"). Its data window asks the realisation date (proposed two weeks on): the order's
# print format in the enterprise folder holds its code.
keys Escape
wait_gone "Przegląd i edycja dokumentów"
new_order_for_agro15
to_items
add_line A000005 3
to_save_choice
keys Enter
SAVE_ANSWERS=("═Pierwszy format dokumentu═|Enter" "═Drugi format dokumentu═|Enter"
  "Termin realizacji zamówienia:|C-w|!" "${sales_answers[@]}")
finish_save "Rezerwacja towarów"
reserve_order_line 3.000
finish_save "ZM 1/12/2026"
if on_screen "Zamówienie nie dopuszczone do realizacji !"; then keys Enter; fi
wait_gone "Przekroczony limit należności."
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
wait_for "$MAIN_MENU"
keys Escape
wait_gone "Zamówienia odbiorców wg dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"

# The export folder set, then the demo's invoices and correction and the documents above
# exported into one file (the undocumented sales left out).
open_vxml_entry 2
wait_for "Parametry generowania plików w formacie XML"
keys C-y
type_text "$out"
keys Enter
wait_for "Generować bezpośrednio po wystawieniu dokumentu:"
settled
keys C-w
wait_gone "Parametry generowania plików w formacie XML"
keys Up Up Enter
wait_for "F10-Wykonanie" 30
keys F6
wait_for "Oznacz/Odznacz"
# By kind, date and number: Fa Fa Fk Kv Pw Sn Sn Ww Wz Zm.
wait_for "Zm       │"
keys Space Space Space Space Space Down Down Space Space Space Enter
wait_gone "Oznacz/Odznacz"
keys F10
settled
choose_file_device "vxml_raport.txt"
wait_for "Plik eksportu VORNA-XML" 30
keys Enter
wait_for "Eksport do pliku zakończony pomyślnie" 30
keys Enter
wait_gone "Eksport do pliku zakończony pomyślnie"
wait_gone "F10-Wykonanie"
xml="$(find "$out" -name 'qx*.xml' | head -n 1)"
[ -n "$xml" ] || e2e_fail "no export file in $out: $(ls "$out")"
keys Escape
wait_gone "Eksport dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0

# Enterprise 0002 lacks two goods of the invoices: an internal receipt in a file of its own
# (first by name) brings them in, with their cards, before the exported file is run twice. An
# imported internal issue takes its goods off the lot of its purchase price: A000005 comes in at
# the price of 0001's lot that the issue names.
cat >"$out/aa_stan.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<VORNA_Eksport><Id_pliku><Id_Producenta>INNY</Id_Producenta><Telefon>22 1</Telefon>
<Wersja>33.02</Wersja><Data>01.12.2026</Data><Czas>10:15</Czas></Id_pliku>
<Dane-dokumenty><Dokument><TypDokumentu>8</TypDokumentu><DaneDokumentu><PW><Naglowek>
<SymbolDokumentu><SymbolDokumentu>Pw</SymbolDokumentu></SymbolDokumentu>
<NumerDokumentu>PW 1</NumerDokumentu><DataDokumentu>01.11.2026</DataDokumentu></Naglowek>
<Tabela-pozycje>
<Pozycja><Towar><Skrot>T000001</Skrot><Nazwa>Towar T1</Nazwa><StawkaVAT><ProcentVAT>8</ProcentVAT>
</StawkaVAT></Towar><Ilosc>10</Ilosc><CenaZakupu>100.00</CenaZakupu></Pozycja>
<Pozycja><Towar><Skrot>A000005</Skrot><Nazwa>Towar A5</Nazwa><StawkaVAT><ProcentVAT>23</ProcentVAT>
</StawkaVAT></Towar><Ilosc>10</Ilosc><CenaZakupu>112.06</CenaZakupu></Pozycja>
</Tabela-pozycje><Stopka/></PW></DaneDokumentu></Dokument></Dane-dokumenty></VORNA_Eksport>
XML
"$memcheck" "$(param_file 0002 1)" sp_uj_stan .T. >/dev/null ||
  e2e_fail "cannot set sp_uj_stan for 0002"
before="$(stock_of_0002)"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0002 ZEL_ZAKLAD=1
open_vxml_entry 1
wait_for "Wykonanie importu"
keys Enter
wait_for "Parametry ogólne importu"
keys C-y
type_text "$out"
keys Enter # the default warehouse as a first import offers it: the branch's first, 1
settled
keys C-w
wait_gone "Parametry ogólne importu"
import_run 1 "Import zakończył się powodzeniem"
for run in 1 2; do
  wait_gone "Wykonanie importu"
  keys Enter # "Import dokumentów" again
  # The two corrections are of a type the import does not support.
  import_run 2 "Zaimportowano 6 z 8 dokumentów"
done
wait_gone "Wykonanie importu"
keys Escape
wait_gone "Eksport dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0

[ -f "$xml" ] || e2e_fail "the import file was deleted"
"$PY" - "$cfg" "${xml%.xml}.dbf" "$before" "$xml" <<'PY' || e2e_fail "the imported documents or the report"
import sys, glob, json
import xml.etree.ElementTree as ET
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
cfg, report, before = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
def table(enterprise, name):
    paths = [p for p in glob.glob(cfg + '/*/' + name + '.dbf') if 'P' + enterprise in p.upper()]
    if not paths:
        return []
    t = dbf.Table(paths[0], codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]
# The report: the file's two runs, in order; a document's field named by its type, kind and
# number, its value the outcome (the document as saved after the second bar).
t = dbf.Table(report, codepage='cp852')
t.open()
rows = [r for r in t if not dbf.is_deleted(r)]
assert all((r.przeds, r.zaklad) == ('0002', '1') for r in rows)
def run(n):
    sec = {int(r.sekcja): r.nazwa.strip() for r in rows if r.przebieg == n and r.nr_pola == 0}
    docs = sorted((int(r.nr_pola), r.nazwa.strip(), r.wartosc.strip())
                  for r in rows if r.przebieg == n and r.sekcja == 2 and r.nr_pola > 0)
    return sec, [(name, value) for _, name, value in docs]
runs = sorted({int(r.przebieg) for r in rows})
assert len(runs) == 2, runs
types = ['FV', 'FV', 'ZF', 'KF', 'PW', 'WW', 'WZ', 'ZA']
for n in runs:
    sec, docs = run(n)
    assert sec[3] == 'VORNA - koniec importu', (n, sec)
    assert [d[0][:2] for d in docs] == types, docs
    for (name, value), type_ in zip(docs, types):
        if type_ in ('ZF', 'KF'):
            assert value == 'Niezaimportowany|Nieobslugiwany typ dokumentu|', (n, name, value)
        elif n == runs[0]:
            assert value.startswith('Zaimportowany, przebieg: %3d|' % n), (n, name, value)
        else:
            assert value.startswith('Zaimportowany, poprzednio (%d)|' % runs[0]), (n, name, value)
# 0001's document of each imported field and the 0002 document it became: the sales kinds keep
# their numbers, the warehouse documents take 0002's own (the description names it).
_, first = run(runs[0])
def heads(enterprise):
    return {(r.dokument, r.nr_dowodu.strip()): r for r in table(enterprise, 'NAGLOWEK')}
src, dst = heads('0001'), heads('0002')
pairs = []
for name, value in first:
    if name[:2] in ('ZF', 'KF'):
        continue
    kind, number = name[3:6], name[7:].strip()
    saved = value.split('|')[2]
    assert saved[:3] == kind, (name, value)
    pairs.append((name[:2], src[(kind, number)], dst[(kind, saved[4:].rsplit(' ', 1)[0].strip())]))
lines = {}
for enterprise in ('0001', '0002'):
    for p in table(enterprise, 'POZYCJE'):
        if p.nr_poz == p.nr_poz_gl:
            lines.setdefault((enterprise, p.odnosnik), []).append(p)
def sales_lines(enterprise, h):
    return sorted((p.material.strip(), int(p.magazyn), round(float(p.ilosc), 3),
                   round(float(p.cena_sp), 2), round(float(p.wartosc_p), 2), p.vat_symbol)
                  for p in lines.get((enterprise, h.odnosnik), []))
def warehouse_lines(enterprise, h):
    return sorted((p.material.strip(), int(p.magazyn), round(float(p.ilosc), 3),
                   round(float(p.cena), 2), round(float(p.wartosc_p), 2))
                  for p in lines.get((enterprise, h.odnosnik), []))
moved = {}
for type_, s, d in pairs:
    assert d.data_dok == s.data_dok, (type_, s.data_dok, d.data_dok)
    assert round(float(d.wartosc), 2) == round(float(s.wartosc), 2), (type_, s.wartosc, d.wartosc)
    assert round(float(d.kw_podatku), 2) == round(float(s.kw_podatku), 2), type_
    if type_ in ('PW', 'WW'):
        got, want = warehouse_lines('0002', d), warehouse_lines('0001', s)
        assert got == want, (type_, want, got)
        sign = 1 if type_ == 'PW' else -1
    else:
        got, want = sales_lines('0002', d), sales_lines('0001', s)
        assert got == want, (type_, want, got)
        sign = 0 if type_ == 'ZA' else -1
    for mat, mag, qty, *_ in got:
        key = mat + '|' + str(mag)
        moved[key] = moved.get(key, 0) + sign * qty
rates = {l[5] for type_, s, d in pairs if type_ == 'FV' for l in sales_lines('0001', s)}
assert len(rates) >= 2, rates
# The order keeps its realisation date and moves no stock; the conversion reserves nothing.
order = [d for type_, s, d in pairs if type_ == 'ZA'][0]
assert order.data_plat == src[('Zm ', order.nr_dowodu.strip())].data_plat and order.czy_nic
# The return correction made above travels as the difference it makes to the invoice it names.
fk = [r for r in table('0001', 'NAGLOWEK') if r.nr_dowodu.strip() == 'FK 1/12/2026'][0]
zf = [d.find('DaneDokumentu/ZF') for d in ET.parse(sys.argv[4]).getroot().iterfind(
    'Dane-dokumenty/Dokument') if d.findtext('DaneDokumentu/ZF/Naglowek/NumerDokumentu') ==
      'FK 1/12/2026'][0]
assert zf.findtext('Naglowek/NumerDokumKoryg') == 'FV 2/12/2026'
assert float(zf.findtext('Stopka/WartoscNETTO')) == round(float(fk.wartosc), 2) == -250.40
assert float(zf.findtext('Stopka/WartoscVAT')) == round(float(fk.kw_podatku), 2)
assert [(p.findtext('Towar/Skrot'), float(p.findtext('Ilosc')))
        for p in zf.iterfind('Tabela-pozycje/Pozycja')] == [('T000001', 1)]
# Nothing posted twice: each kind of 0002 as many times as the file carries it (the receipt of
# the goods beside).
kinds = sorted(r.dokument for r in table('0002', 'NAGLOWEK'))
assert kinds == sorted(['Fa ', 'Fa ', 'Pw ', 'Pw ', 'Ww ', 'Wz ', 'Zm ']), kinds
# The buyers added once each: the invoices name one, the goods issue and the order another,
# each the only customer of its name.
names = {r.kontrahent: r.nazwa.strip() for r in table('0001', 'KONTRAHE')}
kontr = table('0002', 'KONTRAHE')
by_type = {}
for type_, s, d in pairs:
    if type_ in ('FV', 'WZ', 'ZA'):
        by_type.setdefault(type_ == 'FV', set()).add((names[s.kontrahent], d.kontrahent))
for buyers in by_type.values():
    assert len(buyers) == 1, buyers
    (name, code), = buyers
    assert [r.nazwa.strip() for r in kontr if r.kontrahent == code] == [name], (name, code)
    assert len([r for r in kontr if r.nazwa.strip() == name]) == 1, name
assert by_type[True] != by_type[False]
# The stock: each card of the documents' goods moved by exactly their lines, after the receipt
# of the goods 0002 lacked; the order's goods reserve nothing.
cards, reserved = {}, {}
for r in table('0002', 'STAN_MAG'):
    if r.filt.strip() == '11':
        cards[r.material.strip() + '|' + str(int(r.magazyn))] = float(r.ilosc)
        reserved[r.material.strip() + '|' + str(int(r.magazyn))] = float(r.rezerwacja or 0)
received = {'T000001|1': 10, 'A000005|1': 10}
for key, qty in moved.items():
    want = before.get(key, 0) + received.get(key, 0) + qty
    assert abs(cards[key] - want) < 1e-6, (key, before.get(key), cards[key], want)
assert reserved['A000005|1'] == 0, reserved['A000005|1']
assert not [r for r in table('0002', 'ZAMOW') if r.material.strip() == 'A000005']
PY
echo "ok"
