#!/usr/bin/env bash
# The statement of documents posted to finance-accounting: the invoices ("Fa ") of the working
# month, all of them one by one, printed to a file; the FK question answered yes, the others
# no. An outside reader (python3-dbf) then finds every printed invoice marked (do_fk) in
# NAGLOWEK and posted once in FK_DOK under one position, its rows adding up to the invoice's
# net and VAT.
# Usage: statement_fk_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

data="$cfg/P0001"
PY=/usr/bin/python3

# The installation and the enterprise work with finance-accounting (the demo has its tables
# but neither setting), sending the documents' own amounts.
"$memcheck" "$(find "$cfg" -maxdepth 2 -iname 'MODULY.xpf' | head -n 1)" _wrk_fk .T. >/dev/null
"$memcheck" "$(find "$cfg" -ipath '*/P0001/MEM/PRZ0001.xpf' | head -n 1)" p_fk .T. >/dev/null
"$memcheck" "$(param_file 0001 1)" sp_fktowar 1 >/dev/null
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
type_text "ZESTFK.TXT"
keys Enter
report="$work/cwd/ZESTFK.TXT"
answered=0
for _ in $(seq 20); do
  settled 10
  if screen | grep -qF "Czy przesłać do modułu FK dokumenty z zestawienia ?"; then
    keys T; answered=1; continue
  fi
  if screen | grep -qF "dokumenty z zestawienia ?"; then keys N; continue; fi
  if screen | grep -qF "Przesyłanie dokumentów zakończone."; then
    screen_line "Liczba pozycji zaksięgowanych :" >"$work/done.txt"; keys Enter; continue
  fi
  if screen | grep -qF "nie ma znaczenia"; then keys Enter; continue; fi
  break
done
[ "$answered" = 1 ] || e2e_fail "no FK question: $(screen)"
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
for f in table('FK_DOK'):
    if f.przeds == '0001' and f.zaklad == '1' and f.rodzaj == 'S':
        e = entries.setdefault(f.odnosnik, [0, 0.0, set()])
        e[0] += 1
        e[1] += f.kwota
        e[2].add(f.lp)
for nr in printed:
    h = heads[nr]
    assert h.do_fk == 1, (nr, h.do_fk)
    e = entries.get(h.odnosnik)
    assert e and len(e[2]) == 1, (nr, e)
    assert abs(e[1] - (h.wartosc + h.kw_podatku)) < 0.005, (nr, e, h.wartosc, h.kw_podatku)
print('posted', len(printed))
PY
echo "ok"
