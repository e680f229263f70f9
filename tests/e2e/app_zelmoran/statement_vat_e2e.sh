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
from statement_checks import statement_run, vat_entries
data, printed, heads = statement_run()
entries = vat_entries(data)
for nr in printed:
    h = heads[nr]
    assert h.do_vat == 1, (nr, h.do_vat)
    e = entries.get(h.odnosnik)
    assert e and e[0] == 1, (nr, e)
    assert abs(e[1] - h.wartosc) < 0.005 and abs(e[2] - h.kw_podatku) < 0.005, (nr, e)
print('posted', len(printed))
PY
echo "ok"
