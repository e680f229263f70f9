#!/usr/bin/env bash
# A stocktaking ("Wprowadzanie", "Inwentaryzacja"): a new count sheet where A000005, 132 on
# stock at 112.06, counts 130; its statement of differences by document printed to a file
# (the difference -2); the emission setting stock to the count; the emission taken back with
# the stock update. An outside reader (python3-dbf) checks after the emission that the card and
# the lot hold 130, the document has its counted item and one difference record of -2 and its
# header is marked emitted; after the cancellation that stock is 132 again, the difference
# record is gone, the counted item stays and the header is not emitted; the journal is empty.
# Esc on the sheet answered No keeps it, and the event log says it was saved, not given up.
# The count sheet's price kind starts on the purchase price.
# The count sheet printed to a file lists the counted item with its value and its title. The
# document is saved with its kind's own print format; the statement shows the goods' barcode and
# PLU from their card.
# Usage: stocktaking_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

before="$(stock_of A000005)"

# From the main menu to the entry $1 (1 the count sheet, 2 the emission, 3 its cancellation,
# 4 the printed count sheet).
# The submenu stays open after an entry returns.
stocktaking_entry() {
  wait_for "$MAIN_MENU"
  settled
  if ! on_screen "Arkusz spisu z natury"; then
    keys Home Down Down
    keys Enter
    wait_for "Usuwanie dokumentów"
    keys Home Down Down Down Down Down Down # the submenu after "Seryjne wystawianie"
    keys Enter
    wait_for "Arkusz spisu z natury"
  fi
  keys Home
  for ((i = 1; i < $1; i++)); do keys Down; done
  keys Enter
}

# Answers what comes on the screen, "text|keys" in the order looked for, until $1 is shown.
answer_until() {
  local until="$1" shot entry text key n
  shift
  for ((n = 0; n < 400; n++)); do
    e2e_look
    [[ $shot == *"$until"* ]] && return 0
    for entry in "$@"; do
      IFS='|' read -r text key <<<"$entry"
      if [[ $shot == *"$text"* ]]; then
        give_answer "$key" # several keys word split on purpose
        wait_gone "$text"
        break
      fi
    done
    [ -s "$work/rc.$S" ] && e2e_fail "the program ended"
    sleep 0.1
  done
  e2e_fail "not on the screen: $until"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1

# The count sheet: kind, date, number and the opening-balance flag as proposed.
stocktaking_entry 1
wait_for "Dokument: In"
for _ in 1 2 3 4; do keys Enter; sleep 0.3; done # kind, date, number, opening balance
# A new sheet starts with the item form.
wait_for "Czy dodać nową pozycję ?"
keys T
wait_for "Towar:"
type_text A000005
keys Enter
wait_for "Cena zakupu:"
type_text 112.06
keys Enter
type_text 130
sleep 0.4 # a digit typed waits for a scanner burst
keys Enter
wait_for "RAZEM WARTOŚĆ:          14 567.80"
# Esc with the sheet kept: the event log tells of no abandonment, then or after the save.
event_log() { find "$work" -iname 'ZELMORAN.LOG' -exec cat {} + 2>/dev/null || true; }
keys Escape
wait_for "Czy anulować dane ?"
keys N
wait_gone "Czy anulować dane ?"
settled
[[ "$(event_log)" != *" 6008 In "* ]] || e2e_fail "the kept sheet is logged as given up: $(event_log)"
save_count_sheet \
  "Czy zaksięgować|N" \
  "w opcji \"Emisja różnic inwentaryzacyjnych\" !|Enter"
[ "$(stock_of A000005)" = "$before" ] || e2e_fail "the save of the count moved stock"
[[ "$(event_log)" != *" 6008 "* ]] || e2e_fail "the saved sheet is logged as given up: $(event_log)"

# The printed count sheet: the kind, the document, the purchase price, a file.
stocktaking_entry 4
wait_for "Inwentaryzacja" # the kind
keys Enter
wait_for "Wybierz numer dokumentu"
keys Enter
wait_for "Rodzaj ceny"
# A new branch's price kind is the purchase price: Enter takes it, no sale price's modes follow.
keys Enter
for _ in $(seq 30); do
  on_screen "Urządzenie wyjściowe" && break
  on_screen "NETTO bez narzutu" && e2e_fail "the price kind proposed is a sale price"
  sleep 0.1
done
wait_for "Urządzenie wyjściowe"
choose_file_device SPIS.TXT
sheet=""
for _ in $(seq 100); do
  sheet="$(find "$rep" -iname SPIS.TXT 2>/dev/null | head -n 1)"
  [ -n "$sheet" ] && break
  sleep 0.1
done
[ -n "$sheet" ] || e2e_fail "the count sheet was not written"
sleep 0.5
iconv -f cp852 -t utf-8 "$sheet" | grep -F "A000005" | grep -F "112.06" | grep -E "14 ?567\.80" | grep -qE "130\.0* *[|│]" ||
  e2e_fail "the count sheet does not list A000005 at 112.06 counted 130: $(iconv -f cp852 -t utf-8 "$sheet")"
iconv -f cp852 -t utf-8 "$sheet" | grep -qF "ARKUSZ SPISU Z NATURY NA DZIEŃ" ||
  e2e_fail "the count sheet has no title"

# The emission: the statement by document to a file, then the update without zeroing.
stocktaking_entry 2
wait_for "Inwentaryzacja" # the kind
keys Enter
wait_for "Wybierz numer dokumentu"
keys Enter
wait_for "Zestawienie różnic drukować według:"
keys Enter # "Dokumentu"
wait_for "Rodzaj ceny"
keys Enter # the purchase price
answer_until "Urządzenie wyjściowe" "Rodzaj ceny|Enter"
choose_file_device ROZNICE.TXT
answer_until "Czy aktualizować stany magazynowe na podstawie spisu z natury ?"
keys T
wait_for "dla towarów nie ujętych w dokumencie inwentaryzacji !"
wait_for "Rezygnacja/Esc - rezygnacja z aktualizacji"
keys N
wait_for "dla towarów ujętych w dokumencie inwentaryzacji !"
keys N
wait_for "Aktualizacja stanów magazynowych zakończona."
wait_for "Liczba pozycji zaktualizowanych: 1"
keys Enter
answer_until "$MAIN_MENU" "Czy przesłać dane do FK ?|N"
report="$(find "$rep" -iname ROZNICE.TXT 2>/dev/null | head -n 1)"
[ -n "$report" ] || e2e_fail "the statement of differences was not written"
iconv -f cp852 -t utf-8 "$report" | grep -F "A000005" | grep -qE -- "-2\.0*( |$)" ||
  e2e_fail "the statement does not show the difference -2: $(iconv -f cp852 -t utf-8 "$report")"
# Its columns as a new branch's settings make them: warehouse (7), goods code (13), price and
# the six amounts (13 each); no barcode column, which would cut an EAN-13 narrower than 13.
line="$(iconv -f cp852 -t utf-8 "$report" | grep -F "A000005" | head -n 1)"
"$PY" - "$line" <<'PY' || e2e_fail "the statement's columns are not the default ones: $line"
import re, sys
cells = re.split('[|│]', sys.argv[1])[1:-1]
# each cell holds its width and a blank on either side
assert [len(c) for c in cells] == [9, 15] + [15] * 7, [len(c) for c in cells]
assert cells[1].strip() == 'A000005' and '590000' not in sys.argv[1], cells
PY
emitted="$(stock_of A000005)"
"$PY" - "$data" <<'PY' || e2e_fail "the emission did not leave its difference record and mark"
import sys
import warehouse_checks as checks
data = sys.argv[1]
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'In']
assert len(heads) == 1 and heads[0].czy_nic is False, [h.czy_nic for h in heads]
# Saved with its kind's own print format, not one of the receipts' or issues'.
assert heads[0].rodzaj_fa.strip() == 'i', heads[0].rodzaj_fa
diffs = [(r.material.strip(), r.il_analit, int(r.podat_obr)) for r in checks.table(data, 'POZYCJE')
         if r.odnosnik == heads[0].odnosnik and r.nr_poz == '    0']
assert diffs == [('A000005', -2, 0)], diffs
PY

# The cancellation with the stock update.
stocktaking_entry 3
wait_for "Inwentaryzacja"
keys Enter
wait_for "Wybierz numer dokumentu"
keys Enter
wait_for "Sposób kasowania:"
keys Z
wait_for "$MAIN_MENU" 30
after="$(stock_of A000005)"

for _ in 1 2 3; do # the submenus closed
  settled
  on_screen "═Wprowadzanie═" || break
  keys Escape
done
leave_program
e2e_expect_end 0

"$PY" - "$data" "$before" "$emitted" "$after" <<'PY' ||
import ast, sys
import warehouse_checks as checks
from warehouse_checks import assert_journal_empty
data = sys.argv[1]
before, emitted, after = (ast.literal_eval(a) for a in sys.argv[2:5])
assert before == (132.0, {112.06: 132.0}), before
assert emitted == (130.0, {112.06: 130.0}), emitted
assert after == before, after
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'In']
assert len(heads) == 1, len(heads)
assert heads[0].czy_nic is True, 'the stocktaking is still marked emitted'
items = [r for r in checks.table(data, 'POZYCJE') if r.odnosnik == heads[0].odnosnik]
assert [(r.material.strip(), r.nr_poz, r.ilosc) for r in items] == [('A000005', '    1', 130)], \
    [(r.material, r.nr_poz, r.ilosc, r.il_analit) for r in items]
assert_journal_empty(data)
PY
  e2e_fail "the tables do not hold the stocktaking as the cancellation leaves it"
echo "ok"
