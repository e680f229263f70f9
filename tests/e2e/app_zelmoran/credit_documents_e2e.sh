#!/usr/bin/env bash
# The documents behind the credit limit question, on a fresh demo folder: documents for
# debtors asked about ("Wystawianie dokumentów dla dłużników": 2), the payment date taken
# into account (the demo's "Uwzględnianie daty płatności: Tak"), AGRO15 with a limit of
# 1000.00. An invoice of 3 of A000005 (712.91 gross, its payment date still ahead) is saved
# under the limit; a second one of the same lines reaches 1425.82 and its save asks "Czy
# chcesz wystawić dokument dla tego kontrahenta?" with the debt 712.91. Its "Dokumenty" lists
# the unpaid invoice the debt counts, never "Kontrahent nie ma niezapłaconych dokumentów !".
# Usage: credit_documents_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

credit_limit_setting sp_dlug 2 sp_plat .T.

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
new_invoice_for_agro15
to_items
add_line A000005 3
wait_for "BRUTTO:          712.91"
save_invoice
leave_register_after_save "FV 3/${E2E_NOW_MY}"

"$PY" - "$data" <<'PY' || e2e_fail "the first invoice is not an unpaid settlement ahead of its date"
import sys, datetime
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
r = dbf.Table(sys.argv[1] + '/ROZRACH.dbf', codepage='cp852')
r.open(dbf.READ_ONLY)
rows = [(x.nr_dowodu.strip(), round(x.do_zaplaty, 2), x.data_plat) for x in r
        if not dbf.is_deleted(x) and x.do_zaplaty > 0]
assert len(rows) == 1 and rows[0][1] == 712.91, rows
assert rows[0][2] >= datetime.date.today(), rows
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
new_invoice_for_agro15
to_items
add_line A000005 3
wait_for "BRUTTO:          712.91"
to_save_choice
keys Enter
answer_until "Czy chcesz wystawić dokument dla tego kontrahenta?"
wait_for "Wartość zadłużenia:              712.91"
# "Dokumenty", the third button (the second, "Nie", chosen at first).
keys Right
settled
keys Enter
for ((n = 0; n < 100; n++)); do
  on_screen "Kontrahent nie ma niezapłaconych dokumentów !" &&
    e2e_fail "the list does not show the unpaid invoice the debt counts: $(screen)"
  on_screen "niezapłacone dokumenty" && break
  sleep 0.1
done
wait_for "niezapłacone dokumenty"
wait_for "FV 3/${E2E_NOW_MY}"
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
wait_for "Czy chcesz wystawić dokument dla tego kontrahenta?"
# "Nie": the document is not issued; the editor is left without it.
keys Enter
wait_gone "Czy chcesz wystawić dokument dla tego kontrahenta?"
settled
abandon_invoice
echo "ok"
