#!/usr/bin/env bash
# A saved purchase edited again from the main menu ("Wprowadzanie", "Edycja dokumentów
# magazynowych", "Edycja zakupu"): the document chosen by its number from the period's list, a
# second goods item added and the document saved; the selection comes back with its own key
# help. An outside reader (python3-dbf) then finds
# the purchase stored once with both items, the goods cards higher by exactly the quantities
# received, and the journal tables empty. Opened by two stations at once, the second is told
# that another station edits it.
# Usage: warehouse_edit_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

before_a="$(stock_of A000005)"
before_t="$(stock_of T000001)"
saved_purchase "FZ 88/2026" A000005 10.00 4

# From the main menu, the purchase PZ 1 chosen by its number for editing and opened.
choose_purchase() {
  wait_for "$MAIN_MENU"
  keys Home Down Down
  keys Enter
  wait_for "Przegląd i edycja dokumentów"
  for _ in 1 2 3 4 5 6 7; do keys Down; done
  keys Enter
  wait_for "Edycja zakupu"
  keys Enter
  wait_for "Numer dokumentu: Wybór numeru dokumentu"
  keys Down Down
  keys Enter
  wait_for "Podaj numer dokumentu:"
  keys Enter
  wait_for "PZ 1/${E2E_NOW_MY}"
  keys Enter
  wait_for "Numer dokumentu: PZ 1/${E2E_NOW_MY}"
  keys Down
  keys Enter
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
choose_purchase
wait_for "Zakup materiałów / towarów"
# The header as it stands, field after field, up to the items.
for ((n = 0; n < 30; n++)); do
  if on_screen "czytnika kodów kreskowych !"; then
    keys Enter
    break
  fi
  keys Enter
  sleep 0.4
done
wait_gone "czytnika kodów kreskowych !"
wait_for "Ins-Dodaj,Enter-Edycja pozycji"
item T000001 2.50 3
keys C-w
finish_save "Numer dokumentu: PZ 1/${E2E_NOW_MY}"
# The selection again with its own key help, for the next document, also once a key-help line
# wider than the screen would have turned its page; Esc ends it.
sleep 3.5
wait_for "Enter-Potwierdzenie,Esc-Powrót"
keys Escape
wait_gone "Numer dokumentu:"
keys Escape # the warehouse edit entries
wait_gone "Edycja wydania wewnętrznego"
keys Escape # the input menu
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0

"$PY" - "$data" "$before_a" "$(stock_of A000005)" "$before_t" "$(stock_of T000001)" <<'PY' ||
import ast, sys
from warehouse_checks import assert_journal_empty
import warehouse_checks as checks
data = sys.argv[1]
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'Pz' and
         r.nr_obcego.strip() == 'FZ 88/2026']
assert len(heads) == 1, len(heads)
h = heads[0]
items = sorted((r for r in checks.table(data, 'POZYCJE') if r.odnosnik == h.odnosnik),
               key=lambda r: r.nr_poz)
got = [(r.material.strip(), r.ilosc, round(r.cena, 2)) for r in items]
assert got == [('A000005', 4, 10.00), ('T000001', 3, 2.50)], got
assert round(h.wartosc, 2) == 47.50, h.wartosc
for before, after, qty in ((sys.argv[2], sys.argv[3], 4), (sys.argv[4], sys.argv[5], 3)):
    cb, _ = ast.literal_eval(before)
    ca, _ = ast.literal_eval(after)
    assert round(ca - cb, 5) == qty, (before, after)
assert_journal_empty(data)
PY
  e2e_fail "the tables do not hold the edited purchase"

# Two stations on the purchase: while the first edits it, the second is refused and told that
# another station edits it, naming the document.
for S in a b; do
  e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_STATION=$([ $S = a ] && echo 5 || echo 6)
done
S=a choose_purchase
S=a wait_for "Zakup materiałów / towarów"
S=b choose_purchase
S=b wait_for "Dokument Pz PZ 1/${E2E_NOW_MY}"
S=b wait_for "jest w tej chwili edytowany na innym stanowisku."
S=b wait_gone "jest w tej chwili edytowany na innym stanowisku."
S=b wait_for "Numer dokumentu: PZ 1/${E2E_NOW_MY}"
S=a keys Escape
S=a wait_for "Czy anulować dane ?"
S=a keys T
S=a wait_for "Numer dokumentu: PZ 1/${E2E_NOW_MY}"
for S in a b; do
  keys Escape
  wait_gone "Numer dokumentu:"
  keys Escape
  wait_gone "Edycja wydania wewnętrznego"
  keys Escape
  wait_gone "Przegląd i edycja dokumentów"
  leave_program
  e2e_expect_end 0
done
"$PY" - "$data" <<'PY' || e2e_fail "the purchase changed while two stations opened it"
import sys
from warehouse_checks import assert_journal_empty
import warehouse_checks as checks
data = sys.argv[1]
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'Pz' and
         r.nr_obcego.strip() == 'FZ 88/2026']
assert len(heads) == 1, len(heads)
items = [r for r in checks.table(data, 'POZYCJE') if r.odnosnik == heads[0].odnosnik]
assert len(items) == 2, len(items)
assert_journal_empty(data)
PY
echo "ok"
