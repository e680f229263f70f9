#!/usr/bin/env bash
# The statement of documents of a fresh demo's working month, as the demo leaves it: its invoices
# ("Fa "), all of them, "Dostawy" for the VAT register, printed to a file; the VAT question and
# the book question answered yes, each run "Dzienny" (an entry per date), each entry's number
# taken from the F2 suggestion, the description of economic events accepted, the other
# questions no. The demo's invoices stand as not posted with the delivery date their header
# proposes, so the statement takes them whole: an outside reader (python3-dbf) then finds every
# printed invoice marked in the VAT register and with a book position, per date one collective
# VAT entry of that date's net and VAT, and the book holding that date's net in the sales
# column 7 (no entry in a column the book does not have).
# Usage: statement_demo_postings_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

"$PY" - "$data" <<'PY' || e2e_fail "the demo's invoices are not as a new user finds them"
import sys
from statement_checks import table
heads = [h for h in table(sys.argv[1], 'NAGLOWEK') if h.przeds == '0001' and h.dokument == 'Fa ']
assert heads, 'no invoice'
for h in heads:
    assert not h.do_vat and not h.lp and not h.rozrach, (h.nr_dowodu, h.do_vat, h.lp, h.rozrach)
    assert h.data_dost == h.data_dok, (h.nr_dowodu, h.data_dost, h.data_dok)
assert not table(sys.argv[1], 'VAT') and not table(sys.argv[1], 'KSIEGA')
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_statement_for_month
screen_line "Numer dokumentu:" | grep -qF "Wszystkie" || e2e_fail "not all documents: $(screen)"
start_statement_of_deliveries
choose_file_device "ZESTDEMO.TXT"
report="$rep/ZESTDEMO.TXT"
vat=0 book=0 units=0 idle=0
for _ in $(seq 300); do
  settled 10
  if on_screen "Czy przesłać do modułu VAT dokumenty z zestawienia ?"; then
    keys T; vat=1; continue
  fi
  if on_screen "Czy zaksięgować (Księga/Ryczałt) dokumenty z zestawienia ?"; then
    keys T; book=1; continue
  fi
  if on_screen "rodzaj przesyłu dla wybranego okresu"; then keys Enter; continue; fi
  if on_screen "Nr zestawienia:"; then
    keys F2; settled; keys Enter; settled; keys Enter; units=$((units + 1))
    wait_gone "Nr zestawienia:"
    continue
  fi
  if on_screen "Opis zdarzenia"; then keys Enter; continue; fi
  if screen | grep -qE "z zestawienia \?|\(Księga/Ryczałt\) \?"; then keys N; continue; fi
  if on_screen "Przesyłanie dokumentów zakończone."; then
    screen_line "Liczba pozycji zaksięgowanych :" >>"$work/done.txt"; keys Enter; continue
  fi
  if screen | grep -qE "nie ma znaczenia"; then keys Enter; continue; fi
  if on_screen "Parametry zestawienia" && [ -f "$work/done.txt" ]; then break; fi
  if on_screen "Trwa księgowanie"; then sleep 0.2; continue; fi
  idle=$((idle + 1))
  [ "$idle" -ge 60 ] && break
  sleep 0.5
done
screen >"$work/after_questions.txt"
[ "$vat" = 1 ] || e2e_fail "no VAT question: $(screen)"
[ "$book" = 1 ] || e2e_fail "no book question: $(screen)"
[ "$(grep -c . "$work/done.txt")" -ge 2 ] || e2e_fail "not two posting runs: $(cat "$work/done.txt")"
leave_posted_statement

"$PY" - "$data" "$report" <<'PY' || e2e_fail "the register and the book do not agree with the statement"
from statement_checks import statement_run, table, vat_entries
data, printed, heads = statement_run()
posted = [heads[nr] for nr in printed]
assert posted, 'nothing printed'
by_date = {}
for h in posted:
    assert h.do_vat == 1, (h.nr_dowodu, h.do_vat)
    assert h.lp and h.lp > 0, (h.nr_dowodu, h.lp)
    s = by_date.setdefault(h.data_dok, [0.0, 0.0])
    s[0] += h.wartosc
    s[1] += h.kw_podatku
entries = vat_entries(data)
collective = [h for h in table(data, 'NAGLOWEK') if h.przeds == '0001' and h.zaklad == '1'
              and h.dokument == 'Fa ' and not h.aktualny]
assert len(collective) == len(by_date), (len(collective), sorted(by_date))
for c in collective:
    e = entries.get(c.odnosnik)
    want = by_date[c.data_dok]
    assert e and abs(e[1] - want[0]) < 0.005 and abs(e[2] - want[1]) < 0.005, (c.data_dok, e, want)
book = {}
for k in table(data, 'KSIEGA'):
    if k.przeds == '0001' and k.zaklad == '1':
        assert k.kolumna == 7, ('book column', k.kolumna)
        book[k.data] = book.get(k.data, 0.0) + k.kwota
for d, (net, _) in by_date.items():
    assert abs(book.get(d, 0.0) - net) < 0.005, (d, book, net)
print('invoices', len(posted), 'dates', len(by_date))
PY
echo "ok"
