#!/usr/bin/env bash
# The daily statement of undocumented sales for the working month posted to the VAT register:
# the "Sn " kind entered in the invoices' sales register and each "Sn " document's delivery date
# set to its date first (this posting takes deliveries only),
# printed to a file without goods names, the book question answered no, the VAT question yes, the
# kind of run "Dzienny", each collective entry's number taken from the F2 suggestion (the date),
# the other questions no. An outside reader (python3-dbf) then finds each printed
# document marked and, per date, one collective header whose register entry holds the net and
# VAT of that date's documents.
# Usage: undocumented_sales_vat_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

# The demo's "Sn " kind is kept out of the VAT register ("RN"): here it enters the sales register
# the invoices enter.
"$PY" - "$data" <<'PY' || e2e_fail "the delivery dates could not be set"
from statement_checks import set_delivery_dates, register_like
set_delivery_dates(b'Sn ')
register_like(b'Sn ')
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Sprzedaż niedokumentowana" 9
pick_working_month
wait_for "Urządzenie wyjściowe"
choose_file_device "ZESTSN.TXT"
wait_for "Czy drukować nazwę towaru ?"
keys N
post_collective_vat
wait_for "Podaj okres"
keys Escape
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
grep -q "[1-9]" "$work/done.txt" || e2e_fail "nothing posted: $(cat "$work/done.txt")"

"$PY" - "$data" "$units" <<'PY' || e2e_fail "the register does not agree with the documents"
import sys
from statement_checks import table, check_collective
data = sys.argv[1]
posted = [h for h in table(data, 'NAGLOWEK') if h.przeds == '0001' and h.zaklad == '1'
          and h.dokument == 'Sn ' and h.aktualny and h.do_vat == 1]
assert posted, 'no document marked'
n = check_collective(data, 'Sn ', posted, int(sys.argv[2]))
print('entries', n, 'documents', len(posted))
PY
echo "ok"
