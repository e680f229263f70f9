#!/usr/bin/env bash
# A purchase correction lowering a quantity: a PZ of 4 A000005 at 10.00 from a demo supplier
# (supplier's invoice "FZ 81/2026"), then, from that PZ in the register, "Korekta zak. - zwrot
# do dostawcy": the supplier's correction "KF 5/2026", the corrected invoice chosen with F2 from
# the supplier's documents, and 1 A000005 given back at the price it was bought at. An outside
# reader (python3-dbf) then finds the card and the lot at 10.00 one lower than after the PZ,
# the return's header stored once naming the corrected invoice, its item, the journal tables
# empty, the purchase VAT register entry of the return with the negated sums, and its
# settlement entry naming the corrected invoice, the one the purchase is owed under. That entry
# taken out again, the statement of documents posting the return to settlements names it too.
# Usage: warehouse_return_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"
source "$(dirname "$0")/statement_e2e_lib.sh"

before="$(stock_of A000005)"
saved_purchase "FZ 81/2026" A000005 10.00 4
after_pz="$(stock_of A000005)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
# The corrections of a purchase are offered on a purchase: the register stands on the PZ.
open_document_register
type_text Pz
wait_for "Wzorzec: Pz"
keys IC
wait_for "Czy dodać nowy dokument ?"
keys T
wait_for "Korekta zak. - zwrot do dostawcy"
keys Z # "Zakup", the line above the return
sleep 0.3
keys Down
sleep 0.3
keys Enter
wait_for "Zwrot do dostawcy"
wait_for "F2-Dokum.,F2/F3/F4-Kontrahent"
keys F3
wait_for "Kontrahenci stali"
keys Enter # the first supplier, the PZ's
wait_gone "Kontrahenci stali"
# The supplier, the kind, the date, the number and the supplier's kind ("Ko") as proposed: the
# number of the supplier's document is asked once its kind is accepted.
for _ in 1 2 3 4 5 6 7 8; do
  on_screen "Nr dok. obcego:" && break
  keys Enter
  sleep 0.8
done
wait_for "Nr dok. obcego:"
sleep 0.3
type_text "KF 5/2026"
keys Enter
wait_for "Nr KSeF:"
keys Enter
corrected_document_picked Fo "PZ 1/${E2E_NOW_MY}" "FZ 81/2026"
sleep 0.5
item A000005 10.00 1
keys C-w
finish_save
close_and_leave

"$PY" - "$data" "$before" "$after_pz" "$(stock_of A000005)" <<'PY' || e2e_fail "the tables do not hold the return"
import ast, sys
from warehouse_checks import assert_journal_empty, vat_entry_sums
import warehouse_checks as checks
data = sys.argv[1]
cb, lb = ast.literal_eval(sys.argv[2])
cp, lp = ast.literal_eval(sys.argv[3])
ca, la = ast.literal_eval(sys.argv[4])
assert round(cp - cb, 5) == 4 and round(ca - cp, 5) == -1, (cb, cp, ca)
assert round(la[10.0] - lp[10.0], 5) == -1 and la[10.0] == 3, (lp, la)

def table(name):
    return checks.table(data, name)

heads = [r for r in table('NAGLOWEK') if r.dokument.strip() == 'Zd']
assert len(heads) == 1, len(heads)
h = heads[0]
assert h.dok_obcego.strip() == 'Ko' and h.nr_obcego.strip() == 'KF 5/2026', (h.dok_obcego, h.nr_obcego)
assert h.kzp_dokum.strip() == 'Fo' and h.kzp_numer.strip() == 'FZ 81/2026', (h.kzp_dokum, h.kzp_numer)
items = [(r.material.strip(), r.ilosc, round(r.cena, 2)) for r in table('POZYCJE')
         if r.odnosnik == h.odnosnik]
assert items == [('A000005', 1, 10.0)], items
assert_journal_empty(data)

# The VAT register: the return's entry, its sums those of the item, negated.
have = vat_entry_sums(data, h.odnosnik)
assert have == [(-10.0, -2.3)], have

# The settlements: the return owes the supplier 1 x 10.00 + 23 % less, under its own document,
# naming the invoice it corrects, which is where the purchase stands (4 x 12.30 = 49.20).
ret = [r for r in table('ROZRACH') if r.dokument.strip() == 'Ko' and r.nr_dowodu.strip() == 'KF 5/2026']
assert len(ret) == 1 and round(ret[0].wartosc, 2) == -12.3, [(r.wartosc,) for r in ret]
assert (ret[0].dok_zewn.strip(), ret[0].nr_zewn.strip()) == ('Fo', 'FZ 81/2026'), \
    (ret[0].dok_zewn, ret[0].nr_zewn)
bought = [r for r in table('ROZRACH') if r.dokument.strip() == 'Fo' and r.nr_dowodu.strip() == 'FZ 81/2026']
assert len(bought) == 1 and round(bought[0].wartosc, 2) == 49.2, [(r.wartosc,) for r in bought]
PY
# The return's settlement taken out again (its entry and share gone, its mark off, as after the
# settlements module removed the entry), then the return posted to settlements by the statement
# of documents ("Zestawienie dokumentów", kind "Zd", one by one): its entry names the corrected
# invoice as the save's did.
E2E_LEDGER_SKIP="index: the script deletes the return's settlement records and takes its mark off in place"
"$PY" - "$data" <<'PY'
import sys
from statement_checks import delete_records, write_invoice_fields, table
data = sys.argv[1]
ref = [h.odnosnik for h in table(data, 'NAGLOWEK') if h.dokument.strip() == 'Zd'][0]
write_invoice_fields(data, lambda rec, fields: {'ROZRACH': b'F'}, kind=b'Zd ')

delete_records(data, 'ROZRACH', lambda get: get('DOKUMENT') == 'Ko ' and get('NR_DOWODU').strip() == 'KF 5/2026')
delete_records(data, 'ROZR_DOK', lambda get: get('ODNOSNIK') == ref)
PY
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_statement_for_month
keys Enter
wait_for "Wybór dokumentu"
type_text Zd
keys Enter
wait_gone "Wybór dokumentu"
settled
screen_line "Symbol dokumentu:" | grep -qF "Zd" || e2e_fail "the kind is not Zd: $(screen)"
keys Enter
wait_for "Podaj numer dokumentu"
keys End
keys Enter
wait_gone "Podaj numer dokumentu"
settled
keys End
keys Enter
wait_for "Urządzenie wyjściowe"
keys Down Down
keys Enter
settled
type_text ZESTZD.TXT
keys Enter
report="$rep/ZESTZD.TXT"
asked=0
for _ in $(seq 200); do
  settled 10
  if on_screen "Czy przesłać do ROZRACHUNKÓW dokumenty z zestawienia ?"; then keys T; asked=1; continue; fi
  if on_screen "dokumenty z zestawienia ?"; then keys N; continue; fi
  if on_screen "Informacje dla rozrachunków"; then keys C-w; continue; fi
  if on_screen "Przesyłanie dokumentów zakończone."; then
    screen_line "Liczba pozycji zaksięgowanych :" >>"$work/done.txt"; keys Enter; continue
  fi
  if on_screen "nie ma znaczenia"; then keys Enter; continue; fi
  if on_screen "Trwa księgowanie"; then sleep 0.2; continue; fi
  [ -f "$work/done.txt" ] && on_screen "Parametry zestawienia" && break
  sleep 0.2
done
[ "$asked" = 1 ] || e2e_fail "no settlements question: $(screen)"
leave_posted_statement

"$PY" - "$data" <<'PY' || e2e_fail "the statement's settlement of the return does not name the corrected invoice"
import sys
import warehouse_checks as checks
data = sys.argv[1]
h = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'Zd'][0]
assert h.rozrach is True, h.rozrach
ret = [r for r in checks.table(data, 'ROZRACH') if r.dokument.strip() == 'Ko' and r.nr_dowodu.strip() == 'KF 5/2026']
assert len(ret) == 1 and round(ret[0].wartosc, 2) == -12.3, [(r.wartosc,) for r in ret]
assert (ret[0].dok_zewn.strip(), ret[0].nr_zewn.strip()) == ('Fo', 'FZ 81/2026'), \
    (ret[0].dok_zewn, ret[0].nr_zewn)
PY
echo "ok"
