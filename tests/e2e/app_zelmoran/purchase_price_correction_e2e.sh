#!/usr/bin/env bash
# A supplier's price correction of a delivery partly sold, on a fresh demo folder: a PZ of 10
# A000005 at 10.00 from a demo supplier (supplier's invoice "FZ 82/2026"), 4 of them issued
# (an internal issue), then, from that PZ in the register, "Korekta zak. - rabat/skonto": the
# corrected invoice chosen with F2 from the supplier's documents, the lot at 10.00 picked and
# its new price 9.00 for the 6 left on hand. The save asks for the supplier's document number
# ("Brak numeru dokumentu obcego (Ko)."), as a purchase's save does, and it is typed there.
# An outside reader (python3-dbf) then finds the correction's header naming "KF 6/2026" and
# the purchase VAT register entry of it with that number and the difference:
# 6 x (9.00 - 10.00) = -6.00 net, -1.38 VAT.
# Usage: purchase_price_correction_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"
# A price correction's header holds the difference its lines make (the sum of their r_netto),
# beside lines that keep their values at the new price.
E2E_LEDGER_SKIP="totals: a warehouse price correction's header holds its lines' difference (r_netto)"

saved_purchase "FZ 82/2026" A000005 10.00 10
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_internal_issue
internal_item A000005 10.00 4
keys C-w
finish_save
close_and_leave

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
type_text Pz
wait_for "Wzorzec: Pz"
keys IC
wait_for "Czy dodać nowy dokument ?"
keys T
wait_for "Korekta zak. - rabat/skonto"
keys Z # "Zakup", two lines above the price correction
sleep 0.3
keys Down Down
sleep 0.3
keys Enter
wait_for "F2-Dokum.,F2/F3/F4-Kontrahent"
keys F3
wait_for "Kontrahenci stali"
keys Enter # the first supplier, the PZ's
wait_gone "Kontrahenci stali"
# Everything as proposed up to the corrected document: the supplier's number left empty.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  on_screen "Dokument korygowany:" && break
  keys Enter
  sleep 0.8
done
corrected_document_picked Fo "PZ 1/${E2E_NOW_MY}" "FZ 82/2026"
sleep 0.5
keys IC
wait_for "Czy dodać nową pozycję ?"
keys T
wait_for "Towar:"
type_text A000005
keys Enter
wait_for "Stawka VAT:"
keys Enter
wait_for "Odliczenie VAT"
keys Enter # deducted in full
wait_gone "Odliczenie VAT"
wait_for "Cena zakupu:"
settled
# The lot's price typed (F2 lists the lots), the new price, the 10 delivered.
keys C-y
type_text 10.00
keys Enter
settled
type_text 9.00
keys Enter
settled
type_text 6
sleep 0.4 # a digit typed waits for a scanner burst
keys Enter
to_item_browse
keys C-w
# The supplier's number left empty in the header: the save asks for it.
wait_for "Brak numeru dokumentu obcego (Ko)."
wait_for "Nr dok. obcego:"
sleep 0.3
type_text "KF 6/2026"
keys Enter
wait_gone "Brak numeru dokumentu obcego (Ko)."
finish_save
close_and_leave

"$PY" - "$data" <<'PY' || e2e_fail "the correction is not stored with the supplier's number"
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
from warehouse_checks import vat_entry_sums
import warehouse_checks as checks
data = sys.argv[1]
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'Ko']
assert len(heads) == 1, len(heads)
h = heads[0]
assert h.dok_obcego.strip() == 'Ko' and h.nr_obcego.strip() == 'KF 6/2026', (h.dok_obcego, h.nr_obcego)
assert h.kzp_numer.strip() == 'FZ 82/2026', h.kzp_numer
# 6 x (9.00 - 10.00) = -6.00 net, -1.38 VAT at 23 %
assert vat_entry_sums(data, h.odnosnik) == [(-6.0, -1.38)], vat_entry_sums(data, h.odnosnik)
entries = []
for path in sorted({os.path.realpath(p)
                    for p in glob.glob(data + '/../**/VAT.dbf', recursive=True)}):
    t = dbf.Table(path, codepage='cp852')
    t.open()
    entries += [r for r in t if not dbf.is_deleted(r) and r.odnosnik == h.odnosnik]
assert [e.nr_dowodu.strip() for e in entries] == ['KF 6/2026'], [e.nr_dowodu for e in entries]
PY
echo "ok"
