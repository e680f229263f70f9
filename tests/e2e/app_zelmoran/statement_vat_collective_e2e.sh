#!/usr/bin/env bash
# The statement of documents posted to the VAT register collectively: the invoices ("Fa ") of the
# working month, all of them ("Wszystkie"), each invoice's delivery date set to its date first
# so that "Dostawy" takes them all; printed to a file, the VAT question answered yes, the kind of
# run "Dzienny" (a collective entry per date), each entry's number taken from the F2 suggestion
# (the date). An outside reader (python3-dbf) then finds every printed invoice marked, none of
# them standing in the register under its own reference, and per date one collective header
# (not current, marked) whose register entry holds the net and VAT of that date's invoices.
# Usage: statement_vat_collective_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

"$PY" - "$data" <<'PY' || e2e_fail "the invoices' delivery dates could not be set"
from statement_checks import set_delivery_dates
set_delivery_dates()
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_statement_for_month
screen_line "Numer dokumentu:" | grep -qF "Wszystkie" || e2e_fail "not all documents: $(screen)"
start_statement_of_deliveries
choose_file_device "ZESTVATZ.TXT"
report="$rep/ZESTVATZ.TXT"
post_collective_vat
leave_posted_statement

"$PY" - "$data" "$report" "$units" <<'PY' || e2e_fail "the register does not agree with the statement"
import sys
from statement_checks import statement_run, check_collective
data, printed, heads = statement_run()
n = check_collective(data, 'Fa ', [heads[nr] for nr in printed], int(sys.argv[3]))
print('entries', n, 'invoices', len(printed))
PY
echo "ok"
