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

purchase_partly_issued "FZ 82/2026"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
price_correction "PZ 1/${E2E_NOW_MY}" "FZ 82/2026" A000005 10.00 9.00 6
# The supplier's number left empty in the header: the save asks for it.
correction_saved_as "KF 6/2026"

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
