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

# The installation and the enterprise work with finance-accounting (the demo has its tables
# but neither setting), sending the documents' own amounts.
"$memcheck" "$(find "$cfg" -maxdepth 2 -iname 'MODULY.xpf' | head -n 1)" _wrk_fk .T. >/dev/null
"$memcheck" "$(find "$cfg" -ipath '*/P0001/MEM/PRZ0001.xpf' | head -n 1)" p_fk .T. >/dev/null
"$memcheck" "$(param_file 0001 1)" sp_fktowar 1 >/dev/null
post_month_one_by_one "ZESTFK.TXT" "Czy przesłać do modułu FK dokumenty z zestawienia ?"

"$PY" - "$data" "$report" <<'PY' || e2e_fail "the register does not agree with the statement"
from statement_checks import statement_run, table
data, printed, heads = statement_run()
entries = {}
for f in table(data, 'FK_DOK'):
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
