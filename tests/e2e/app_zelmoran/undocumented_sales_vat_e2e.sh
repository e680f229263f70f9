#!/usr/bin/env bash
# The daily statement of undocumented sales for the working month posted to the VAT register:
# each "Sn " document's delivery date set to its date first (this posting takes deliveries only),
# printed to a file without goods names, the book question answered no, the VAT question yes, the
# kind of run "Dzienny", each collective entry's number taken from the F2 suggestion ("Sn: " and
# the date), the other questions no. An outside reader (python3-dbf) then finds each printed
# document marked and, per date, one collective header whose register entry holds the net and
# VAT of that date's documents.
# Usage: undocumented_sales_vat_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

"$PY" - "$data" <<'PY' || e2e_fail "the delivery dates could not be set"
import sys
from statement_checks import write_invoice_fields
def change(rec, fields):
    d = fields['DATA_DOK'][0]
    return {'DATA_DOST': rec[d:d + 8]}
write_invoice_fields(sys.argv[1], change, b'Sn ')
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Sprzedaż niedokumentowana" 9
pick_working_month
wait_for "Urządzenie wyjściowe"
choose_file_device "ZESTSN.TXT"
wait_for "Czy drukować nazwę towaru ?"
keys N
answered=0
units=0
for _ in $(seq 40); do
  settled 10
  if screen | grep -qF "Czy przesłać do modułu VAT dokumenty z zestawienia ?"; then
    keys T; answered=1; continue
  fi
  if screen | grep -qF "rodzaj przesyłu dla wybranego okresu"; then keys Enter; continue; fi
  if screen | grep -qF "Nr zestawienia:"; then
    keys F2; settled; keys Enter; settled; keys Enter; units=$((units + 1)); wait_gone "Nr zestawienia:"
    continue
  fi
  if screen | grep -qE "z zestawienia \?|\(Księga/Ryczałt\) \?"; then keys N; continue; fi
  if screen | grep -qF "Przesyłanie dokumentów zakończone."; then
    screen_line "Liczba pozycji zaksięgowanych :" >>"$work/done.txt"; keys Enter; continue
  fi
  if screen | grep -qE "nie ma znaczenia"; then keys Enter; continue; fi
  break
done
screen >"$work/after_questions.txt"
[ "$answered" = 1 ] || e2e_fail "no VAT question: $(screen)"
[ "$units" -gt 0 ] || e2e_fail "no collective entry was asked for: $(screen)"
wait_for "Podaj okres"
keys Escape
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
grep -q "[1-9]" "$work/done.txt" || e2e_fail "nothing posted: $(cat "$work/done.txt")"

"$PY" - "$data" "$units" <<'PY' || e2e_fail "the register does not agree with the documents"
import sys
from statement_checks import table
data, units = sys.argv[1], int(sys.argv[2])
entries = {}
for v in table(data, 'VAT'):
    if v.przeds == '0001' and v.zaklad == '1':
        e = entries.setdefault(v.odnosnik, [0, 0.0, 0.0])
        e[0] += 1
        e[1] += sum(getattr(v, 'netto%d' % n) for n in range(1, 11))
        e[2] += sum(getattr(v, 'vat%d' % n) for n in range(1, 11))
heads = [h for h in table(data, 'NAGLOWEK') if h.przeds == '0001' and h.zaklad == '1'
         and h.dokument == 'Sn ']
collective = [h for h in heads if not h.aktualny]
posted = [h for h in heads if h.aktualny and h.do_vat == 1]
assert posted, 'no document marked'
by_date = {}
for h in posted:
    assert h.odnosnik not in entries, ('posted under its own reference', h.odnosnik)
    s = by_date.setdefault(h.data_dok, [0.0, 0.0])
    s[0] += h.wartosc
    s[1] += h.kw_podatku
assert len(collective) == units == len(by_date), (len(collective), units, sorted(by_date))
for c in collective:
    assert c.nr_dowodu.strip().startswith('Sn: '), c.nr_dowodu
    e = entries.get(c.odnosnik)
    assert e and e[0] == 1, (c.odnosnik, e)
    want = by_date[c.data_dok]
    assert abs(e[1] - want[0]) < 0.005 and abs(e[2] - want[1]) < 0.005, (c.data_dok, e, want)
print('entries', len(collective), 'documents', len(posted))
PY
echo "ok"
