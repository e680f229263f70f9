#!/usr/bin/env bash
# The suite-XML round trip between the demo's two enterprises, from the program's screens alone,
# on a fresh demo folder. In enterprise 0001 the operator receives into the warehouse (Pw) the
# two goods that enterprise 0002 has no cards of and exports that receipt into a file of its
# own; then makes a goods issue (Wz) for AGRO15, a return correction of the second invoice, an
# internal issue (Ww) and an internal receipt (Pw), an order of AGRO15 (Zm) with its
# realisation date and reservation, and an invoice in euro (Fw); the export ("Eksport
# dokumentów") writes them with the demo's two invoices (lines at two VAT rates) and its
# correction into a second file. The operator then changes to enterprise 0002 from the main
# menu (after those saves: the change meets what a save left open), its import ("Import
# dokumentów" beside the export) reads the files from the folder set on its general settings,
# with the conversions as they come; a line whose code names other goods in 0002 is asked about
# with both names (the demo's T000003 is cocoa in one, tea in the other) and taken. The receipt's file comes in first (the goods'
# cards made in the branch's first warehouse, their lots at the receipt's prices), so that the
# sales documents of the second file find their stock, checked as every sale is. The second
# file's first run posts the invoices, the goods issue, the order and the internal pair as
# 0002's own (headers, lines, values, currency, the stock issued and received, the order moving
# no stock and reserving nothing, the buyers added once each) and reports both corrections as a
# type it does not support, going on past them; its second run posts nothing and reports every
# document as imported by the first. Then the two złoty invoices and the euro one, exported
# into a third file, come in as purchases (the conversion of FV set to PZ on the import's
# conversion screen): 0002 pays no VAT, so it buys at the gross prices, the euro invoice's in
# złoty at the rate its file carries; one of them opened for editing, Esc leaves its item's
# form. An outside reader (python3-dbf) checks 0002's documents
# against 0001's field by field and every run in the files' report tables.
# Usage: vxml_import_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/exchange_e2e_lib.sh"
e2e_setup "$@"
E2E_LEDGER_SKIP="scope: the run exports from enterprise 0001 and imports into enterprise 0002"
# The warehouse documents' helpers and the answers their saves need, beside the sales ones.
sales_answers=("${SAVE_ANSWERS[@]}")
source "$(dirname "$0")/warehouse_e2e_lib.sh"
warehouse_answers=("${SAVE_ANSWERS[@]}")
SAVE_ANSWERS=("${sales_answers[@]}")

PY=/usr/bin/python3
out="$work/vxml"
mkdir -p "$out"

# From the import's menu, one run of a file, no report printed, the file kept; the import's
# menu closes after it. The closing message says how many of the file's documents came in.
import_run() { # $1: the file's row in the file list (1: the first, by name), $2: the closing
  # message, $3: the key that answers the deletion question (N by default; Enter takes the
  # answer proposed, no after a run that left documents out)
  wait_for "Wykonanie importu"
  settled
  keys End Enter
  wait_for "Wybór pliku z importem danych"
  settled
  for ((i = 1; i < $1; i++)); do keys Down; done
  keys Enter
  wait_for "Przeprowadzić import danych z wybranego pliku ?"
  keys T
  # A line whose goods code names other goods in 0002 (the demo's enterprises number their
  # goods alike) is asked about, both names shown: taken onto 0002's card, as an operator who
  # deals in them as the same goods would. The questions asked are kept in $asked.
  local waited=0 shot w
  while ! on_screen "Chcesz obejrzeć raport z jego przebiegu?"; do
    [ -s "$work/rc.$S" ] && e2e_fail "the program ended during the import"
    if on_screen "Przyjąć towar z pliku na tę kartę ?"; then
      e2e_look
      asked+="$(screen_line " w pliku: ")"$'\n'
      keys T
      for ((w = 0; w < 50; w++)); do
        [ "$(screen)" != "$shot" ] && break
        sleep 0.1
      done
      continue
    fi
    ((waited++ < 600)) || e2e_fail "the import does not end"
    sleep 0.1
  done
  on_screen "$2" || e2e_fail "the run's closing message is not \"$2\""
  keys N
  wait_for "Usunąć plik importu"
  keys "${3:-N}"
  wait_gone "Usunąć plik importu"
}

asked=""

# From the main menu, the change of enterprise to 0002 (the second pair of the list, the current
# one first).
change_to_0002() {
  wait_for "$MAIN_MENU"
  keys Home Down
  keys Enter
  wait_for "Przedsiębiorstwo i zakład"
  settled
  keys Home Down Enter
  wait_gone "Przedsiębiorstwo i zakład"
  wait_for "Przedsiębiorstwo: 0002"
  wait_for "$MAIN_MENU"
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

# From the main menu: the export of the documents that the keys $1 mark in its list (once the
# row $2 is shown), its run report into the file $3, the export file named $4 (empty: as
# proposed); back at the main menu.
export_marked() {
  open_vxml_entry 0
  generator_shown 30
  keys F6
  wait_for "Oznacz/Odznacz"
  wait_for "$2"
  keys $1 Enter # word split on purpose: one key a word
  wait_gone "Oznacz/Odznacz"
  keys F10
  settled
  choose_file_device "$3"
  wait_for "Plik eksportu VORNA-XML" 30
  if [ -n "$4" ]; then
    keys C-y
    type_text "$4"
  fi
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
}

# Enterprise 0001: the documents the demo lacks, made as an operator makes them.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
# The export folder set on the export's settings.
open_vxml_entry 2
wait_for "Parametry generowania plików w formacie XML"
keys C-y
type_text "$out"
keys Enter
wait_for "Generować bezpośrednio po wystawieniu dokumentu:"
settled
keys C-w
wait_gone "Parametry generowania plików w formacie XML"
keys Escape
wait_gone "Eksport dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
# An internal receipt of the two goods of the documents below that enterprise 0002 has no cards
# of: 10 T000001 at 100.00 and 10 A000005 at 112.06 (the price of its lot that the internal
# issue below takes), exported alone into "pw_0001.xml" (by kind, date and number: Fa Fa Kv
# Pw Sn Sn).
SAVE_ANSWERS=("${warehouse_answers[@]}")
open_new_document_menu
internal_document "P P" "Przyjęcie do magazynu"
internal_item T000001 100.00 10
internal_item A000005 112.06 10
keys C-w
finish_save
SAVE_ANSWERS=("${sales_answers[@]}")
leave_register
export_marked "Down Down Down Space" "Sn       │" vxml_przyjecie.txt pw_0001
[ -f "$out/pw_0001.xml" ] || e2e_fail "no receipt's file in $out: $(ls "$out")"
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
wait_for "WZ 1/${E2E_NOW_MY}"
# A return correction of the second invoice (the register stands on it: five rows above the
# goods issue, by kind, date and number): one T000001 back from HURT1.
for _ in 1 2 3 4 5; do keys Up; done
wait_for "T000009"
return_correction_line T000001 "Sok jabłkowy 1" 1 "Na podst. dok. Fa  Nr FV 2/${E2E_NOW_MY}" \
  "Dokument Fk" "Faktura korygująca" "FK      1/${E2E_NOW_MY}" "Wpisać podp. bonif. indywidualnej ?" \
  "Podpowiedź ceny z narzutem ?"
wait_for "NETTO:          250.40"
save_invoice
wait_for "FK 1/${E2E_NOW_MY}"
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
finish_save "ZM 1/${E2E_NOW_MY}"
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

# An invoice in euro for AGRO15: one A000005 and one T000001.
sales_invoice Fw "A000005 1" "T000001 1"
# The demo's invoices and correction and the documents above but the first receipt exported
# into one file (the undocumented sales left out). By kind, date and number: Fa Fa Fk Fw Kv Pw
# Pw Sn Sn Ww Wz Zm.
export_marked "Space Space Space Space Space Down Space Down Down Space Space Space" "Zm       │" \
  vxml_raport.txt ""
xml="$(find "$out" -name 'qx*.xml' | head -n 1)"
[ -n "$xml" ] || e2e_fail "no export file in $out: $(ls "$out")"
# The two złoty invoices and the euro one again, into a file of their own (last by name) that
# 0002 takes as purchases.
export_marked "Space Space Down Space" "Zm       │" vxml_zakupy.txt zz_pz
[ -f "$out/zz_pz.xml" ] || e2e_fail "no purchases' file in $out: $(ls "$out")"

# Enterprise 0002, chosen from the main menu after the saves above: the receipt's file (first
# by name) run first, then the second file twice.
before="$(stock_of_0002)"
change_to_0002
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
  # The two corrections are of a type the import does not support: Enter keeps the file.
  import_run 2 "Zaimportowano 7 z 9 dokumentów" Enter
done
wait_gone "Wykonanie importu"
# The invoices as purchases: the conversion of FV set to PZ of the kind Pz on the import's
# conversion screen, and the purchases' file run.
keys Enter
wait_for "Wykonanie importu"
settled
keys Home Down Enter
wait_for "Na typ  Dokument  Magazyn  Magazyn linii"
settled
keys C-y
type_text "PZ"
keys Enter
keys C-y
type_text "Pz"
keys Enter
settled
keys C-w
wait_gone "Na typ  Dokument  Magazyn  Magazyn linii"
import_run 3 "Import zakończył się powodzeniem"
wait_gone "Wykonanie importu"
keys Escape
wait_gone "Eksport dokumentów"
# An imported purchase opened for editing ("Edycja dokumentów magazynowych", "Edycja zakupu"):
# Esc in the form of its first item leaves the form for the item list.
settled
keys Home
for _ in 1 2 3 4 5 6 7; do keys Down; done
keys Enter
wait_for "Edycja zakupu"
keys Enter
wait_for "Numer dokumentu: Wybór numeru dokumentu"
keys Down Down
keys Enter
wait_for "Podaj numer dokumentu:"
keys Enter
wait_for "PZ "
keys Enter
wait_for "Numer dokumentu: PZ "
keys Down
keys Enter
wait_for "Zakup materiałów / towarów"
for ((n = 0; n < 30; n++)); do
  if on_screen "czytnika kodów kreskowych !"; then
    keys Enter
    break
  fi
  keys Enter
  sleep 0.4
done
wait_for "Ins-Dodaj,Enter-Edycja pozycji"
settled
keys Enter
# The form is told by its frame's title: the item list's key help names "Enter-Edycja pozycji"
# too, on the first of the pages it turns every few seconds (a wait for that text to go would
# wait for the page to turn, and the list's wait below for the pages to come round again).
wait_for "─Edycja pozycji─"
settled
keys Escape
for ((n = 0; n < 20; n++)); do
  if on_screen "Czy zrezygnować z edycji pozycji ?"; then
    keys T
    break
  fi
  on_screen "─Edycja pozycji─" || break
  sleep 0.1
done
wait_gone "─Edycja pozycji─"
wait_for "Ins-Dodaj,Enter-Edycja pozycji"
# The purchase left as it was stored.
keys Escape
wait_for "Czy anulować dane ?"
keys T
wait_for "Enter-Potwierdzenie,Esc-Powrót"
keys Escape
wait_gone "Numer dokumentu:"
keys Escape # the warehouse edit entries
wait_gone "Edycja wydania wewnętrznego"
keys Escape # the input menu
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0

[ -f "$xml" ] || e2e_fail "the import file was deleted"
# The demo's T000003 is cocoa in 0001 and tea in 0002: the import said so before taking it.
[[ "$asked" == *"Towar T000003 w pliku: Kakao naturalne 3"* ]] ||
  e2e_fail "no question about T000003's other goods: $asked"
"$PY" - "$cfg" "$out/pw_0001.dbf" "${xml%.xml}.dbf" "$before" "$xml" <<'PY' ||
import sys, glob, json
import os
NOW_MY, PREV_MY = os.environ['E2E_NOW_MY'], os.environ['E2E_PREV_MY']
import xml.etree.ElementTree as ET
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
cfg, receipt_report, report, before = sys.argv[1], sys.argv[2], sys.argv[3], json.loads(sys.argv[4])
def table(enterprise, name):
    paths = [p for p in glob.glob(cfg + '/*/' + name + '.dbf') if 'P' + enterprise in p.upper()]
    if not paths:
        return []
    t = dbf.Table(paths[0], codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]
# A file's report: its runs, in order; a document's field named by its type, kind and number,
# its value the outcome (the document as saved after the second bar).
def runs_of(path):
    t = dbf.Table(path, codepage='cp852')
    t.open()
    rows = [r for r in t if not dbf.is_deleted(r)]
    assert all((r.przeds, r.zaklad) == ('0002', '1') for r in rows)
    out = []
    for n in sorted({int(r.przebieg) for r in rows}):
        sec = {int(r.sekcja): r.nazwa.strip() for r in rows if r.przebieg == n and r.nr_pola == 0}
        assert sec[3] == 'VORNA - koniec importu', (path, n, sec)
        docs = sorted((int(r.nr_pola), r.nazwa.strip(), r.wartosc.strip())
                      for r in rows if r.przebieg == n and r.sekcja == 2 and r.nr_pola > 0)
        out.append((n, [(name, value) for _, name, value in docs]))
    return out
# The receipt's file: one run, its one document imported.
(rn, receipt), = runs_of(receipt_report)
assert [d[0][:2] for d in receipt] == ['PW'], receipt
assert receipt[0][1].startswith('Zaimportowany, przebieg: %3d|' % rn), receipt
# The second file: two runs after it.
runs = runs_of(report)
assert [n for n, _ in runs] == [rn + 1, rn + 2], (rn, [n for n, _ in runs])
types = ['FV', 'FV', 'ZF', 'FV', 'KF', 'PW', 'WW', 'WZ', 'ZA']
for n, docs in runs:
    assert [d[0][:2] for d in docs] == types, docs
    for (name, value), type_ in zip(docs, types):
        if type_ in ('ZF', 'KF'):
            assert value == 'Niezaimportowany|Nieobslugiwany typ dokumentu|', (n, name, value)
        elif n == runs[0][0]:
            assert value.startswith('Zaimportowany, przebieg: %3d|' % n), (n, name, value)
        else:
            assert value.startswith('Zaimportowany, poprzednio (%d)|' % runs[0][0]), (n, name, value)
# 0001's document of each imported field and the 0002 document it became: the sales kinds keep
# their numbers, the warehouse documents take 0002's own (the description names it).
def heads(enterprise):
    return {(r.dokument, r.nr_dowodu.strip()): r for r in table(enterprise, 'NAGLOWEK')}
src, dst = heads('0001'), heads('0002')
pairs = []
for name, value in receipt + runs[0][1]:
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
def values(record, fields):  # an empty number or date as 0
    return tuple(round(float(v), 4) if isinstance(v, (int, float)) else
                 (v.strip() if isinstance(v, str) else (0 if v is None else v))
                 for v in (getattr(record, f) for f in fields))
# Field by field: the header's dates, currency and amounts (a sales document's payment too; its
# payment date where 0001's has one: the demo's own invoices have none, an import gives them
# the document's date; an internal document's window of additional data gives it one, which
# the warehouse documents' file does not carry),
# each line's goods, warehouse, quantity, prices and values (in the document's currency and in
# złoty), a sales line's rate, a warehouse line's purchase price.
head_fields = ['data_dok', 'waluta', 'kurs_walut', 'wartosc', 'kw_podatku', 'wal_wart', 'wal_vat']
sales_head = ['forma_plat', 'od_brutta', 'bon_proc', 'wtorny', 'uwagi']
line_fields = ['material', 'magazyn', 'ilosc', 'wartosc_p', 'kw_podatku', 'wwartosc_p',
               'wkw_podatk']
sales_line = ['vat_symbol', 'cena_sp', 'cena_pobon', 'bon_proc', 'wcena_sp', 'wcena_pobo']
warehouse_line = ['cena']
def doc_lines(enterprise, h, fields):
    return sorted(values(p, fields) for p in lines.get((enterprise, h.odnosnik), []))
moved = {}
for type_, s, d in pairs:
    warehouse = type_ in ('PW', 'WW')
    fields = head_fields + ([] if warehouse else sales_head + (['data_plat'] if s.data_plat else []))
    assert values(d, fields) == values(s, fields), (type_, s.nr_dowodu, fields, values(s, fields),
                                                    values(d, fields))
    fields = line_fields + (warehouse_line if warehouse else sales_line)
    got, want = doc_lines('0002', d, fields), doc_lines('0001', s, fields)
    assert got and got == want, (type_, s.nr_dowodu, fields, want, got)
    sign = 1 if type_ == 'PW' else (0 if type_ == 'ZA' else -1)
    for mat, mag, qty, *_ in got:
        key = mat + '|' + str(int(mag))
        moved[key] = moved.get(key, 0) + sign * qty
rates = {l[7] for type_, s, d in pairs if s.dokument == 'Fa '
         for l in doc_lines('0001', s, line_fields + sales_line)}
assert len(rates) >= 2, rates
fw = [d for type_, s, d in pairs if s.dokument == 'Fw ']
assert len(fw) == 1 and fw[0].waluta == 'EUR' and float(fw[0].kurs_walut) > 1, fw
# The order keeps its realisation date and moves no stock; the conversion reserves nothing.
order = [d for type_, s, d in pairs if type_ == 'ZA'][0]
assert order.data_plat == src[('Zm ', order.nr_dowodu.strip())].data_plat and order.czy_nic
# The return correction made above travels as the difference it makes to the invoice it names.
fk = [r for r in table('0001', 'NAGLOWEK') if r.nr_dowodu.strip() == 'FK 1/' + NOW_MY][0]
zf = [d.find('DaneDokumentu/ZF') for d in ET.parse(sys.argv[5]).getroot().iterfind(
    'Dane-dokumenty/Dokument') if d.findtext('DaneDokumentu/ZF/Naglowek/NumerDokumentu') ==
      'FK 1/' + NOW_MY][0]
assert zf.findtext('Naglowek/NumerDokumKoryg') == 'FV 2/' + NOW_MY
assert float(zf.findtext('Stopka/WartoscNETTO')) == round(float(fk.wartosc), 2) == -250.40
assert float(zf.findtext('Stopka/WartoscVAT')) == round(float(fk.kw_podatku), 2)
assert [(p.findtext('Towar/Skrot'), float(p.findtext('Ilosc')))
        for p in zf.iterfind('Tabela-pozycje/Pozycja')] == [('T000001', 1)]
# Nothing posted twice: each kind of 0002 as many times as the files carry it.
kinds = sorted(r.dokument for r in table('0002', 'NAGLOWEK'))
assert kinds == sorted(['Fa ', 'Fa ', 'Fw ', 'Pw ', 'Pw ', 'Ww ', 'Wz ', 'Zm ', 'Pz ', 'Pz ',
                        'Pz ']), kinds
# The invoices bought as purchases by 0002, which pays no VAT: each line at the gross of its
# net price after discount, a euro invoice's at that price in złoty at the rate of its document
# (0001's rate record of the kind the invoice names), no VAT, a złoty receipt; stock up by the
# lines.
rates = {r.id_kurs: r for r in table('0001', 'WALUTY')}
percent = {'S': 23, 'T': 8, 'B': 0}
def r2(x):
    return float(round(round(x * 100) / 100, 2))
purchases = [r for r in table('0002', 'NAGLOWEK') if r.dokument == 'Pz ']
assert sorted(p.nr_obcego.strip() for p in purchases) == sorted(
    s.nr_dowodu.strip() for s in src.values() if s.dokument in ('Fa ', 'Fw ')), purchases
for pz in purchases:
    inv = [s for s in src.values() if s.dokument in ('Fa ', 'Fw ') and
           s.nr_dowodu.strip() == pz.nr_obcego.strip()][0]
    assert pz.waluta.strip() in ('', 'PLN') and float(pz.kw_podatku) == 0, (pz.waluta, pz.kw_podatku)
    kurs = 1
    if inv.dokument == 'Fw ':
        rec = rates[inv.id_kurs]
        k = int(inv.kurs_walut or 0)
        kurs = float(rec.kurs_wal_z if k == 1 else rec.kurs_sred if k == 3 else rec.kurs_wal_s)
        assert kurs > 1, kurs
    want, got = [], []
    for l in lines[('0001', inv.odnosnik)]:
        net = r2(float(l.wcena_pobo) * kurs) if inv.dokument == 'Fw ' else float(l.cena_pobon)
        want.append((l.material.strip(), float(l.ilosc), r2(net + r2(net * percent[l.vat_symbol] / 100))))
    for l in lines[('0002', pz.odnosnik)]:
        got.append((l.material.strip(), float(l.ilosc), float(l.cena)))
        key = l.material.strip() + '|' + str(int(l.magazyn))
        moved[key] = moved.get(key, 0) + float(l.ilosc)
    assert sorted(got) == sorted(want), (inv.nr_dowodu, want, got)
    assert abs(float(pz.wartosc) - sum(q * c for _, q, c in got)) < 0.005, (pz.wartosc, got)
# The buyers added once each, as 0001 has them (the postcode as its five digits, the form the
# register keeps; the country code the file does not carry): the złoty invoices name one, the
# goods issue, the order and the euro invoice another, each the only customer of its name.
buyer_fields = ['nazwa', 'skrot', 'nip', 'ulica', 'nr_d', 'kod', 'miasto', 'poczta']
buyers1 = {r.kontrahent: r for r in table('0001', 'KONTRAHE')}
kontr = table('0002', 'KONTRAHE')
by_kind = {}
for type_, s, d in pairs:
    if type_ in ('FV', 'WZ', 'ZA'):
        by_kind.setdefault(s.dokument == 'Fa ', set()).add((s.kontrahent, d.kontrahent))
for buyers in by_kind.values():
    assert len(buyers) == 1, buyers
    (code1, code), = buyers
    b1 = buyers1[code1]
    b2 = [r for r in kontr if r.kontrahent == code]
    def buyer(r):
        return [v.replace('-', '') if f == 'kod' else v
                for f, v in zip(buyer_fields, values(r, buyer_fields))]
    assert len(b2) == 1 and buyer(b2[0]) == buyer(b1), (buyer(b1), [buyer(r) for r in b2])
    assert len([r for r in kontr if r.nazwa.strip() == b1.nazwa.strip()]) == 1, b1.nazwa
assert by_kind[True] != by_kind[False]
# The stock: each card of the documents' goods moved by exactly their lines, the two goods the
# receipt brought in made in the branch's first warehouse; the order's goods reserve nothing.
cards, reserved = {}, {}
for r in table('0002', 'STAN_MAG'):
    if r.filt.strip() == '11':
        cards[r.material.strip() + '|' + str(int(r.magazyn))] = float(r.ilosc)
        reserved[r.material.strip() + '|' + str(int(r.magazyn))] = float(r.rezerwacja or 0)
assert 'T000001|1' not in before and 'A000005|1' not in before, before
for key, qty in moved.items():
    want = before.get(key, 0) + qty
    assert abs(cards[key] - want) < 1e-6, (key, before.get(key), cards[key], want)
assert reserved['A000005|1'] == 0, reserved['A000005|1']
assert not [r for r in table('0002', 'ZAMOW') if r.material.strip() == 'A000005']
PY
  e2e_fail "the imported documents or the report"
echo "ok"
