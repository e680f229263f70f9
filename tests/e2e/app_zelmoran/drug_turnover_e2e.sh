#!/usr/bin/env bash
# The drug-turnover report from the main menu ("Zestawienia", "Zestawienia towarowe", "Raport
# obrotu lekami", the last entry) on the demo data folder, whose sales were made by the
# program's own save: on its parameter screen (F7) every customer number and every document
# kind offered are marked, period I spans every demo document, the report data are typed and
# the target folder XMLOUT of the working folder named; the run (F10) leaves the description
# window of each goods item without a barcode with Esc and writes the file under the name
# proposed. An outside reader then checks the message: its header elements, one Towary per
# goods card of the branch, and per goods item with a barcode the quantity of period I against
# the sales and purchases of that card summed straight from the tables (python3-dbf).
# Usage: drug_turnover_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
mkdir -p "$work/cwd/XMLOUT"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Wykazy obrotów" 11
wait_for "Dokumenty dla towarów"
for _ in $(seq 10); do keys Down; done
wait_for "Raport obrotu lekami"
keys Enter
wait_for "Porządek:"
settled
keys F7
wait_for "Parametry generowania raportu"
settled
# Every line of a multiple-choice list marked: Space on each line, waiting until its mark shows,
# then Down, until the highlight stays on the last line (the highlight is seen only with the
# screen's colours: the text of a list that does not scroll stays the same), the list accepted
# with Enter and the field left with Enter. The lists start with no line marked.
screen_colours() { e2e_tmux capture-pane -p -e -t "=$S:"; }
mark_all() {
  keys Space
  settled
  local before after i
  for _ in $(seq 80); do
    before="$(screen)"
    keys Space
    for ((i = 0; i < 100; i++)); do
      [ "$(screen)" != "$before" ] && break
      sleep 0.05
    done
    [ "$(screen)" != "$before" ] || e2e_fail "no mark shown on the list's line"
    before="$(screen_colours)"
    keys Down
    # The highlight moves at once; when it has not moved within 2 s, it was on the last line.
    for ((i = 0; i < 40; i++)); do
      after="$(screen_colours)"
      [ "$after" != "$before" ] && break
      sleep 0.05
    done
    [ "$after" = "$before" ] && break
  done
  keys Enter
  settled
  keys Enter
  settled
}
mark_all   # customer numbers
mark_all   # document kinds
type_text "01012000"
keys Enter
type_text "31122049"
keys Enter
type_text "31122049"
keys Enter
type_text "31122050"
keys Enter
type_text "31122050"
keys Enter
type_text "31122098"
keys Enter
type_text "MZ"
keys Enter
type_text "LKH"
keys Enter
keys Enter  # the report date: today
type_text "1"
keys Enter
type_text "007"
keys Enter
type_text "XMLOUT"
keys Enter
settled
keys C-w
wait_gone "Parametry generowania raportu"
settled
keys F10
# Each description window left with Esc, until the file name is asked for.
for _ in $(seq 600); do
  s="$(screen)"
  # the window asking for the name ("Wprowadź nazwę pliku")
  if [[ $s == *"Plik raportu:"* ]]; then break; fi
  if [[ $s == *"Dodatkowe dane towaru dla potrzeb raportu"* ]]; then
    keys Escape
    # the next look once the window has read the key (the screen another one), so that no
    # window gets the key twice
    answer_read "$s"
    continue
  fi
  sleep 0.2
done
wait_for "Plik raportu:"
settled
keys Enter
wait_for "zapisany w katalogu:"
keys Enter
wait_gone "zapisany w katalogu:"
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
wait_for "Dokumenty dla towarów"
keys Escape
wait_gone "Dokumenty dla towarów"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

file="$work/cwd/XMLOUT/m2000_1.xml"
[ -f "$file" ] || e2e_fail "no message written: $(ls -la "$work/cwd/XMLOUT")"
"$PY" - "$data" "$file" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the message does not agree with the documents: $(head -c 3000 "$file")"
import sys
import xml.etree.ElementTree as ET
sys.path.insert(0, sys.argv[3])
from reports_sums import table
data, path = sys.argv[1], sys.argv[2]

root = ET.parse(path).getroot()
assert root.tag == 'Komunikat', root.tag
assert [c.tag for c in root] == ['KomunikatTyp', 'KomunikatWersja', 'Producent', 'Nadawca',
                                 'Odbiorca', 'Sprawozdanie'], [c.tag for c in root]
assert root.findtext('KomunikatTyp') == 'LKH'
assert root.findtext('KomunikatWersja') == '1.00'
s = root.find('Sprawozdanie')
assert s.findtext('SprawSymbol') == 'LKH'
assert s.findtext('Okres/OkresTyp') == 'K'
assert s.findtext('Okres/OkresRok') == '2000'
assert s.findtext('Okres/OkresNr') == '1'
assert s.findtext('Okres/OkresDataOd') == '2000-01-01'
assert s.findtext('Okres/OkresDataDo') == '2098-12-31'
assert s.findtext('KomorkaOrg/OrgNr') == '007'

cards = [r for r in table(data, 'STAN_MAG')
         if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11']
goods = s.findall('Towary')
assert len(goods) == len(cards), (len(goods), len(cards))
by_code = {r.kodpaskowy.strip(): (r.material, r.magazyn) for r in cards if r.kodpaskowy.strip()}

kinds = {r.dokument: (r.oper_kier.strip(), r.magazyn.strip(), r.rodz_ewid.strip(), r.vat.strip())
         for r in table(data, 'DOKUMENT') if r.przeds == '0001' and r.zaklad == '1'}
heads = {r.odnosnik: r for r in table(data, 'NAGLOWEK') if r.przeds == '0001' and r.zaklad == '1'}
customers = {r.kontrahent for r in table(data, 'KONTRAHE') if r.przeds == '0001'}
want, other = {}, set()
for p in table(data, 'POZYCJE'):
    h = heads.get(p.odnosnik)
    if p.przeds != '0001' or p.zaklad != '1' or h is None or not h.aktualny:
        continue
    key = (p.material, p.magazyn)
    # An item whose document's customer is not in the register stops the card's computation.
    if h.kontrahent not in customers:
        other.add(key)
        continue
    k = kinds.get(h.dokument)
    if k is None or k[0] not in ('s', 'z') or k[1] not in ('3', '4', '5'):
        continue
    if k[1] != '3' or h.czy_nic or k[3] == '1':
        other.add(key)
        continue
    if p.nr_poz < '    0':
        continue
    main = p.nr_poz != '    0'
    q = p.ilosc if (main and p.il_analit == 0) or p.grupa == 'u' else p.il_analit
    want[key] = want.get(key, 0) + (q if k[0] == 's' else -q)

checked = 0
for t in goods:
    lek = list(t)[0]
    months = lek.findall('Miesiac')
    assert [m.findtext('LekMiesiac') for m in months] == ['1', '2', '3']
    if lek.tag != 'LekKatalog':
        assert lek.tag == 'LekNazwa', lek.tag
        continue
    assert lek.findtext('LekKatalog') == '0'
    key = by_code[lek.findtext('LekKod')]
    if key in other:
        continue
    got = sum(float(w.findtext('Ilosc')) for w in months[0].findall('Wydanie'))
    assert abs(got - want.get(key, 0)) < 0.0005, (key, got, want.get(key, 0), ET.tostring(lek))
    assert not months[1].findall('Wydanie') and not months[2].findall('Wydanie')
    checked += 1
assert checked, 'no goods item compared'
print('checked', checked, 'goods items of', len(goods))
PY
echo "ok"
