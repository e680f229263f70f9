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

post_month_one_by_one "ZESTVAT.TXT" "Czy przesłać do modułu VAT dokumenty z zestawienia ?"

"$PY" - "$data" "$report" <<'PY' || e2e_fail "the register does not agree with the statement"
from statement_checks import statement_run, table
data, printed, heads = statement_run()
entries = {}
for v in table(data, 'VAT'):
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
