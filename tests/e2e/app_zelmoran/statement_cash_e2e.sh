#!/usr/bin/env bash
# The statement of documents posted to settlements and then to cash and bank: the invoices
# ("Fa ") of the working month, all of them one by one, printed to a file (their payment dates
# set first: the demo's cash sale has none); the settlements and the cash questions answered
# yes, the others no. An outside reader (python3-dbf) then finds every printed invoice marked
# (do_kasy) in NAGLOWEK, paid once in the cash module (KASA_OBR) with its gross, and its
# settlement with nothing left to pay.
# Usage: statement_cash_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"
E2E_LEDGER_SKIP="index: the script sets the invoices' payment dates in NAGLOWEK in place, under the customer and payment-date tag"

"$PY" - "$data" <<'PY'
from statement_checks import set_payment_dates
set_payment_dates()
PY
post_month_one_by_one "ZESTKAS.TXT" "Czy przesłać do KASY/BANKU dokumenty z zestawienia ?" \
  "Informacje dla rozrachunków" C-w "Czy przesłać do ROZRACHUNKÓW dokumenty z zestawienia ?"

"$PY" - "$data" "$report" <<'PY' || e2e_fail "the register does not agree with the statement"
from statement_checks import statement_run, table
data, printed, heads = statement_run()
paid = {}
for k in table(data, 'KASA_OBR'):
    if k.przeds == '0001' and k.zaklad == '1' and k.dokument == 'Fa ':
        e = paid.setdefault(k.nr_dowodu.strip(), [0, 0.0])
        e[0] += 1
        e[1] += k.kwota
left = {r.nr_dowodu.strip(): r.do_zaplaty for r in table(data, 'ROZRACH')
        if r.przeds == '0001' and r.zaklad == '1' and r.oper_kier == 's'}
for nr in printed:
    h = heads[nr]
    assert h.do_kasy == 1, (nr, h.do_kasy)
    e = paid.get(nr)
    assert e and e[0] == 1, (nr, e)
    assert abs(e[1] - (h.wartosc + h.kw_podatku)) < 0.005, (nr, e, h.wartosc, h.kw_podatku)
    assert abs(left[nr]) < 0.005, (nr, left[nr])
print('paid', len(printed))
PY
echo "ok"
