#!/usr/bin/env bash
# The daily statement of undocumented sales for one day posted to the VAT register: the "Sn "
# kind entered in the invoices' sales register, the day of the latest "Sn " document still
# outside the register typed as the period, printed to a file without goods names, the book
# question answered no, the VAT question yes, the entry's number taken from the F2 suggestion
# ("Sn: " and the date), the other questions no. An outside reader (python3-dbf) then finds
# that day's document marked and entered under its own reference with its net and VAT, and no
# collective header made: a day's statement posts its one document.
# Usage: undocumented_sales_day_vat_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

day=$("$PY" - "$data" <<'PY'
from statement_checks import register_like, table
import sys
register_like(b'Sn ')
docs = [h for h in table(sys.argv[1], 'NAGLOWEK') if h.przeds == '0001' and h.zaklad == '1'
        and h.dokument == 'Sn ' and h.aktualny and not h.do_vat]
assert docs, 'no undocumented sale outside the register'
print(max(h.data_dok for h in docs).strftime('%d%m%Y'))
PY
) || e2e_fail "no day to post"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Sprzedaż niedokumentowana" 9
wait_for "Podaj okres"
keys Enter
wait_for "Data dok."
type_text "$day"
keys Enter
wait_for "Urządzenie wyjściowe"
choose_file_device "ZESTSND.TXT"
wait_for "Czy drukować nazwę towaru ?"
keys N
asked=0
for _ in $(seq 100); do
  settled 10
  if on_screen "Czy przesłać do modułu VAT dokumenty z zestawienia ?"; then keys T; continue; fi
  if on_screen "Nr zestawienia:"; then
    on_screen "Sprzedaż niefakturowana:" && asked=1
    keys F2; settled; keys Enter; settled; keys Enter
    wait_gone "Nr zestawienia:"
    continue
  fi
  if screen | grep -qE "z zestawienia \?|\(Księga/Ryczałt\) \?"; then keys N; continue; fi
  if on_screen "Przesyłanie dokumentów zakończone."; then
    screen_line "Liczba pozycji zaksięgowanych :" >>"$work/done.txt"; keys Enter; continue
  fi
  if screen | grep -qE "nie ma znaczenia"; then keys Enter; continue; fi
  on_screen "Podaj okres" && break
  sleep 0.5
done
[ "$asked" = 1 ] || e2e_fail "the number of the day's document was not asked"
wait_for "Podaj okres"
keys Escape
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
grep -q "[1-9]" "$work/done.txt" || e2e_fail "nothing posted: $(cat "$work/done.txt")"

"$PY" - "$data" "$day" <<'PY' || e2e_fail "the register does not agree with the day's document"
import sys, datetime
from statement_checks import table, vat_entries
data, day = sys.argv[1], datetime.datetime.strptime(sys.argv[2], '%d%m%Y').date()
sn = [h for h in table(data, 'NAGLOWEK') if h.przeds == '0001' and h.zaklad == '1'
      and h.dokument == 'Sn ']
doc = [h for h in sn if h.aktualny and h.data_dok == day]
assert len(doc) == 1, len(doc)
doc = doc[0]
assert doc.do_vat == 1, doc.do_vat
assert not [h for h in sn if not h.aktualny], 'a collective header was made'
e = vat_entries(data).get(doc.odnosnik)
assert e and e[0] == 1, e
assert abs(e[1] - doc.wartosc) < 0.005 and abs(e[2] - doc.kw_podatku) < 0.005, (e, doc.wartosc)
print('entry', e)
PY
echo "ok"
