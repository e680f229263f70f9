#!/usr/bin/env bash
# The statement of documents posted to settlements: the invoices ("Fa ") of the working month,
# all of them one by one, printed to a file; their settlement marks taken off first (as after a
# posting whose mark was lost), the settlements question answered yes and each settlement window
# accepted, the others no. An outside reader (python3-dbf) then finds every printed invoice
# marked (rozrach) in NAGLOWEK and its receivable standing once in ROZRACH with its gross.
# Usage: statement_settle_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"
E2E_LEDGER_SKIP="index: the script sets the invoices' payment dates in NAGLOWEK in place, under the customer and payment-date tag"

# The invoices' settlement marks taken off and their payment dates set (a cash sale of the demo
# has none, and a document without one is refused), byte for byte in place (the payment date's
# tag is left as it was).
"$PY" - "$data" <<'PY'
import sys
from statement_checks import set_payment_dates, write_invoice_fields
set_payment_dates()
write_invoice_fields(sys.argv[1], lambda rec, fields: {'ROZRACH': b'F'})
PY
post_month_one_by_one "ZESTROZ.TXT" "Czy przesłać do ROZRACHUNKÓW dokumenty z zestawienia ?" "Informacje dla rozrachunków" C-w

"$PY" - "$data" "$report" <<'PY' || e2e_fail "the register does not agree with the statement"
from statement_checks import statement_run, table
data, printed, heads = statement_run()
entries = {}
for r in table(data, 'ROZRACH'):
    if r.przeds == '0001' and r.zaklad == '1' and r.oper_kier == 's':
        e = entries.setdefault(r.nr_dowodu.strip(), [0, 0.0])
        e[0] += 1
        e[1] += r.wartosc
for nr in printed:
    h = heads[nr]
    assert h.rozrach, (nr, h.rozrach)
    e = entries.get(nr)
    assert e and e[0] == 1, (nr, e)
    assert abs(e[1] - (h.wartosc + h.kw_podatku)) < 0.005, (nr, e, h.wartosc, h.kw_podatku)
print('settled', len(printed))
PY
echo "ok"
