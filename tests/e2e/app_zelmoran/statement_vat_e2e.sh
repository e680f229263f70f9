#!/usr/bin/env bash
# The statement of documents posted to the VAT register: the invoices ("Fa ") of the working
# month, all of them one by one, printed to a file; the VAT question answered yes, the others
# no. An outside reader (python3-dbf) then finds every printed invoice marked in NAGLOWEK and
# standing once in the register (VAT) with its net and VAT summed over the rates.
# Usage: statement_vat_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_statement_for_month
# The documents: all of them, one by one (the highlight stands on the kind after the period).
keys Down
keys Enter
wait_for "Podaj numer dokumentu"
keys End
keys Enter
wait_gone "Podaj numer dokumentu"
settled
screen_line "Numer dokumentu:" | grep -qF "Wszystkie - pojedynczo" || e2e_fail "no one-by-one choice"
keys End
keys Enter
wait_for "Urządzenie wyjściowe"
keys Down Down
keys Enter
settled
type_text "ZESTVAT.TXT"
keys Enter
report="$work/cwd/ZESTVAT.TXT"
answered=0
for _ in $(seq 20); do
  settled 10
  if screen | grep -qF "Czy przesłać do modułu VAT dokumenty z zestawienia ?"; then
    keys T; answered=1; continue
  fi
  if screen | grep -qF "dokumenty z zestawienia ?"; then keys N; continue; fi
  if screen | grep -qF "Przesyłanie dokumentów zakończone."; then
    screen_line "Liczba pozycji zaksięgowanych :" >"$work/done.txt"; keys Enter; continue
  fi
  if screen | grep -qF "nie ma znaczenia"; then keys Enter; continue; fi
  break
done
[ "$answered" = 1 ] || e2e_fail "no VAT question: $(screen)"
wait_for "Parametry zestawienia"
keys Escape
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
[ -s "$report" ] || e2e_fail "no statement file"
grep -q "[1-9]" "$work/done.txt" || e2e_fail "nothing posted: $(cat "$work/done.txt")"

"$PY" - "$data" "$report" <<'PY' || e2e_fail "the register does not agree with the statement"
import re, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, report = sys.argv[1], sys.argv[2]
def table(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]
text = open(report, 'rb').read().decode('cp852', 'replace')
printed = set()
for line in text.splitlines():
    cells = [c.strip() for c in re.split('[|\u2502]', line)]
    if len(cells) >= 8 and cells[1].isdigit():
        printed.add(cells[2])
assert printed, 'nothing printed'
heads = {h.nr_dowodu.replace(' ', ''): h for h in table('NAGLOWEK')
         if h.przeds == '0001' and h.zaklad == '1' and h.dokument == 'Fa '}
entries = {}
for v in table('VAT'):
    if v.przeds == '0001' and v.zaklad == '1':
        e = entries.setdefault(v.odnosnik, [0, 0.0, 0.0])
        e[0] += 1
        e[1] += sum(getattr(v, 'netto%d' % n) for n in range(1, 11))
        e[2] += sum(getattr(v, 'vat%d' % n) for n in range(1, 11))
for nr in printed:
    h = heads[nr]
    assert h.do_vat == 1, (nr, h.do_vat)
    e = entries.get(h.odnosnik)
    assert e and e[0] == 1, (nr, e)
    assert abs(e[1] - h.wartosc) < 0.005 and abs(e[2] - h.kw_podatku) < 0.005, (nr, e)
print('posted', len(printed))
PY
echo "ok"
