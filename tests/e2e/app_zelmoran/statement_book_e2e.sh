#!/usr/bin/env bash
# The statement of documents posted to the book of revenue and expenses: the invoices ("Fa ") of
# the working month, all of them one by one, printed to a file; their book positions taken off
# first (as after a posting whose position was lost), the book question answered yes and the
# description of economic events accepted, the others no. An outside reader (python3-dbf) then
# finds every printed invoice with a position in NAGLOWEK and entered once in KSIEGA under that
# position with its net value.
# Usage: statement_book_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

# The invoices' book positions taken off, byte for byte in place (the field is in no index).
"$PY" - "$data" <<'PY'
import sys
from statement_checks import write_invoice_fields
write_invoice_fields(sys.argv[1], lambda rec, fields: {'LP': b' ' * (fields['LP'][1] - 1) + b'0'})
PY
post_month_one_by_one "ZESTKS.TXT" "Czy zaksięgować (Księga/Ryczałt) dokumenty z zestawienia ?" "Opis zdarzenia" Enter

"$PY" - "$data" "$report" <<'PY' || e2e_fail "the register does not agree with the statement"
from statement_checks import statement_run, table
data, printed, heads = statement_run()
entries = {}
for k in table(data, 'KSIEGA'):
    if k.przeds == '0001' and k.zaklad == '1':
        e = entries.setdefault(k.odnosnik, [0, 0.0, set()])
        e[0] += 1
        e[1] += k.kwota
        e[2].add(k.lp)
for nr in printed:
    h = heads[nr]
    assert h.lp and h.lp > 0, (nr, h.lp)
    e = entries.get(h.odnosnik)
    assert e and e[2] == {h.lp}, (nr, e, h.lp)
    assert abs(e[1] - h.wartosc) < 0.005, (nr, e, h.wartosc)
print('entered', len(printed))
PY
echo "ok"
