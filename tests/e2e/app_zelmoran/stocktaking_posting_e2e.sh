#!/usr/bin/env bash
# A stocktaking posted to the book ("Wprowadzanie", "Inwentaryzacja", "Księgowanie
# inwentaryzacji"), its kind made one that is entered in the book: a new count sheet where
# A000005 counts 130 at 112.06, saved without posting, its differences emitted, then the
# posting run choosing the stocktaking and answering yes to the book. An outside reader
# (python3-dbf) checks that the book holds one entry of the stocktaking (its reference, kind
# and number, column 19, the counted value 14 567.80) whose number the header keeps in lp, and
# that a second posting run adds no second entry.
# The demo's stocktaking kind is one not entered in the book: its save enters nothing there, so
# that the stocktaking continued is open for more counting (one entered at its save would be
# shown read-only). A run that enters nothing into the book says so: first, on the demo's kind,
# the posting says the stocktaking was not posted, its kind being one not posted; the second
# run after the book entry says it was posted already, under its entry number. The run that
# makes the entry says it by the book's own note alone.
# Usage: stocktaking_posting_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

before="$(stock_of A000005)"

# From the main menu to the entry $1 (1 the count sheet, 2 the emission, 3 its cancellation,
# 4 the printed count sheet, 5 the posting).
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

# Answers what comes on the screen, "text|keys" in the order looked for, until $1 is shown (the
# note of a book entry made closes by itself after some seconds, or at once with Enter).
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

# The stocktaking kind entered in the book ("1") or not ("0").
set_stocktaking_book() {
  "$PY" - "$data" "$1" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d = dbf.Table(sys.argv[1] + '/DOKUMENT.dbf', codepage='cp852')
d.open(dbf.READ_WRITE)
for r in d:
    if r.dokument == 'In ' and r.przeds == '0001':
        with r:
            r.ksiega = sys.argv[2]
PY
}
"$PY" - "$data" <<'PY' || e2e_fail "the demo's stocktaking kind is entered in the book"
import sys
import warehouse_checks as checks
kinds = [r.ksiega for r in checks.table(sys.argv[1], 'DOKUMENT') if r.dokument == 'In ']
assert kinds and all(k == '0' for k in kinds), kinds
PY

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
save_count_sheet \
  "Czy zaksięgować|N" \
  "w opcji \"Emisja różnic inwentaryzacyjnych\" !|Enter" \
  "Zaksięgowano dokument|Enter"
[ "$(stock_of A000005)" = "$before" ] || e2e_fail "the save of the count moved stock"

# The stocktaking continued ("Arkusz spisu z natury", its number proposed): open for more
# counting, nothing entered in the book by its save; saved again as it is.
stocktaking_entry 1
wait_for "Dokument: In"
for _ in 1 2 3 4; do keys Enter; sleep 0.3; done # kind, date, number, opening balance
answer_until "RAZEM WARTOŚĆ:          14 567.80" "Czy dodać nową pozycję ?|N"
settled
! on_screen "Pozycja księgi" || e2e_fail "the count sheet was entered in the book by its save: $(screen)"
on_screen "Enter-Edycja" || e2e_fail "the stocktaking continued is not open for more counting: $(screen)"
save_count_sheet \
  "w opcji \"Emisja różnic inwentaryzacyjnych\" !|Enter"
"$PY" - "$data" <<'PY' || e2e_fail "the count sheet's save entered it in the book"
import sys
import warehouse_checks as checks
data = sys.argv[1]
h = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'In'][0]
assert not h.lp, h.lp
assert not [k for k in checks.table(data, 'KSIEGA') if k.odnosnik == h.odnosnik]
PY

# The posting on the demo's kind, not entered in the book: nothing is posted, and the run says
# so.
stocktaking_entry 5
wait_for "Inwentaryzacja" # the kind
keys Enter
wait_for "Wybierz numer dokumentu"
keys Enter
answer_until "Nie zaksięgowano inwentaryzacji IN 1/" "Czy przesłać dane do FK ?|N"
wait_for "Dokumenty In nie są księgowane."
keys Enter
wait_gone "Nie zaksięgowano inwentaryzacji"
for _ in 1 2 3; do # the submenus closed
  settled
  on_screen "═Wprowadzanie═" || break
  keys Escape
done
leave_program
e2e_expect_end 0

# The kind made one entered in the book, as a firm keeping the book sets it in the suite's
# administration module, for the rest of this script.
set_stocktaking_book 1

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1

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
keys N
wait_for "dla towarów ujętych w dokumencie inwentaryzacji !"
keys N
wait_for "Aktualizacja stanów magazynowych zakończona."
wait_for "Liczba pozycji zaktualizowanych: 1"
keys Enter
answer_until "$MAIN_MENU" "Czy przesłać dane do FK ?|N"

# The posting: the kind, the stocktaking, the book.
post_stocktaking() {
  stocktaking_entry 5
  wait_for "Inwentaryzacja" # the kind
  keys Enter
  wait_for "Wybierz numer dokumentu"
  keys Enter
}
post_stocktaking
answer_until "Zaksięgowano dokument" "inwentaryzację ?|T"
keys Enter
wait_gone "Zaksięgowano dokument"
# The book's note said what was posted: nothing more is said.
settled
! on_screen "inwentaryzacji IN 1/" || e2e_fail "a second note after the book's: $(screen)"
"$PY" - "$data" <<'PY' || e2e_fail "the posting did not leave its book entry"
import sys
import warehouse_checks as checks
data = sys.argv[1]
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'In']
assert len(heads) == 1, len(heads)
h = heads[0]
entries = [k for k in checks.table(data, 'KSIEGA') if k.odnosnik == h.odnosnik]
assert len(entries) == 1, [(k.lp, k.kolumna, k.kwota) for k in entries]
k = entries[0]
assert k.kolumna == 19, k.kolumna
assert abs(float(k.kwota) - 14567.80) < 0.005, k.kwota
assert k.dokument.strip() == 'In' and k.nr_dowodu.strip() == h.nr_dowodu.strip(), \
    (k.dokument, k.nr_dowodu, h.nr_dowodu)
assert k.lp > 0 and h.lp == k.lp, (h.lp, k.lp)
PY

# A second run: the stocktaking is posted already, the book is not asked again, and the run
# says so.
post_stocktaking
answer_until "Nie zaksięgowano inwentaryzacji IN 1/" \
  "inwentaryzację ?|T" \
  "Czy przesłać dane do FK ?|N"
lp="$("$PY" - "$data" <<'PY'
import sys
import warehouse_checks as checks
print(int([r for r in checks.table(sys.argv[1], 'NAGLOWEK') if r.dokument.strip() == 'In'][0].lp))
PY
)"
wait_for "Jest już zaksięgowana, pozycja: $lp ."
keys Enter
wait_gone "Nie zaksięgowano inwentaryzacji"

for _ in 1 2 3; do # the submenus closed
  settled
  on_screen "═Wprowadzanie═" || break
  keys Escape
done
leave_program
e2e_expect_end 0

"$PY" - "$data" <<'PY' || e2e_fail "the second posting run changed the book"
import sys
import warehouse_checks as checks
from warehouse_checks import assert_journal_empty
data = sys.argv[1]
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'In']
entries = [k for k in checks.table(data, 'KSIEGA') if k.odnosnik == heads[0].odnosnik]
assert len(entries) == 1 and entries[0].lp == heads[0].lp, \
    [(k.lp, k.kolumna, k.kwota) for k in entries]
assert_journal_empty(data)
PY
echo "ok"
