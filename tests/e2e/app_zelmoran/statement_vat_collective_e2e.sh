#!/usr/bin/env bash
# The statement of documents posted to the VAT register collectively: the invoices ("Fa ") of the
# working month, all of them ("Wszystkie"), each invoice's delivery date set to its date first
# so that "Dostawy" takes them all; printed to a file, the VAT question answered yes, the kind of
# run "Dzienny" (a collective entry per date), each entry's number taken from the F2 suggestion
# (the date). An outside reader (python3-dbf) then finds every printed invoice marked, none of
# them standing in the register under its own reference, and per date one collective header
# (not current, marked) whose register entry holds the net and VAT of that date's invoices.
# Usage: statement_vat_collective_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

"$PY" - "$data" <<'PY' || e2e_fail "the invoices' delivery dates could not be set"
import sys
from statement_checks import write_invoice_fields
def change(rec, fields):
    d = fields['DATA_DOK'][0]
    return {'DATA_DOST': rec[d:d + 8]}
write_invoice_fields(sys.argv[1], change)
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_statement_for_month
screen_line "Numer dokumentu:" | grep -qF "Wszystkie" || e2e_fail "not all documents: $(screen)"
keys End
keys Enter
wait_for "Do ewidencji przesyłać:"
keys Enter   # "Dostawy"
settled
if screen | grep -qF "Czy kontynuować?"; then keys T; settled; fi
wait_for "Urządzenie wyjściowe"
choose_file_device "ZESTVATZ.TXT"
report="$work/cwd/ZESTVATZ.TXT"
answered=0
units=0
for _ in $(seq 60); do
  settled 10
  if screen | grep -qF "Czy przesłać do modułu VAT dokumenty z zestawienia ?"; then
    keys T; answered=1; continue
  fi
  if screen | grep -qF "rodzaj przesyłu dla wybranego okresu"; then keys Enter; continue; fi
  if screen | grep -qF "Nr zestawienia:"; then
    keys F2; settled; keys Enter; settled; keys Enter; units=$((units + 1)); wait_gone "Nr zestawienia:"
    continue
  fi
  if screen | grep -qF "dokumenty z zestawienia ?"; then keys N; continue; fi
  if screen | grep -qE "\(Księga/Ryczałt\) \?"; then keys N; continue; fi
  if screen | grep -qF "Przesyłanie dokumentów zakończone."; then
    screen_line "Liczba pozycji zaksięgowanych :" >>"$work/done.txt"; keys Enter; continue
  fi
  if screen | grep -qE "nie ma znaczenia|nie jest jeszcze"; then keys Enter; continue; fi
  break
done
screen >"$work/after_questions.txt"
[ "$answered" = 1 ] || e2e_fail "no VAT question: $(screen)"
[ "$units" -gt 0 ] || e2e_fail "no collective entry was asked for: $(screen)"
wait_for "Parametry zestawienia"
keys Escape
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
[ -s "$report" ] || e2e_fail "no statement file"
grep -q "[1-9]" "$work/done.txt" || e2e_fail "nothing posted: $(cat "$work/done.txt")"

"$PY" - "$data" "$report" "$units" <<'PY' || e2e_fail "the register does not agree with the statement"
import sys
from statement_checks import statement_run, table
data, printed, heads = statement_run()
units = int(sys.argv[3])
entries = {}
for v in table(data, 'VAT'):
    if v.przeds == '0001' and v.zaklad == '1':
        e = entries.setdefault(v.odnosnik, [0, 0.0, 0.0])
        e[0] += 1
        e[1] += sum(getattr(v, 'netto%d' % n) for n in range(1, 11))
        e[2] += sum(getattr(v, 'vat%d' % n) for n in range(1, 11))
by_date = {}
for nr in printed:
    h = heads[nr]
    assert h.do_vat == 1, (nr, h.do_vat)
    assert h.odnosnik not in entries, ('posted under its own reference', nr)
    s = by_date.setdefault(h.data_dok, [0.0, 0.0])
    s[0] += h.wartosc
    s[1] += h.kw_podatku
collective = [h for h in table(data, 'NAGLOWEK') if h.przeds == '0001' and h.zaklad == '1'
              and h.dokument == 'Fa ' and not h.aktualny]
assert len(collective) == units == len(by_date), (len(collective), units, sorted(by_date))
for c in collective:
    assert c.do_vat == 1 and c.do_fk == 1 and c.do_kasy == 1, c.odnosnik
    assert c.nr_dowodu.strip() in (c.data_dok.strftime('%d.%m.%Y'), c.data_dok.strftime('%d.%m.%y')), (c.nr_dowodu, c.data_dok)
    e = entries.get(c.odnosnik)
    assert e and e[0] == 1, (c.odnosnik, e)
    want = by_date[c.data_dok]
    assert abs(e[1] - want[0]) < 0.005 and abs(e[2] - want[1]) < 0.005, (c.data_dok, e, want)
print('entries', len(collective), 'invoices', len(printed))
PY
echo "ok"
