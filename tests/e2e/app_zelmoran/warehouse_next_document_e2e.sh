#!/usr/bin/env bash
# The next purchase of one editor run starts as a new document: the first purchase is given the
# supplier's KSeF number in its header ("Nr KSeF:"), saved, and answered Tak to "Czy wprowadzanie
# nowego dokumentu ?"; the second purchase takes every proposal of its header and its save. An
# outside reader (python3-dbf) finds the first header with the number typed and the second with
# none: the number names one invoice of the supplier.
# Usage: warehouse_next_document_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

ksef="5260250274-20270102-0A1B2C3D4E5F-7A"

PROPOSED=("${SAVE_ANSWERS[@]}")
for i in "${!SAVE_ANSWERS[@]}"; do
  [[ ${SAVE_ANSWERS[$i]} == "Czy wprowadzanie nowego dokumentu ?|"* ]] &&
    SAVE_ANSWERS[$i]="Czy wprowadzanie nowego dokumentu ?|T|!"
done

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_purchase "FZ 91/2026" "" "$ksef"
item A000005 10.00 3
keys C-w
finish_save "F2-Dokum.,F2/F3/F4-Kontrahent"
# The next purchase of the run, its header and save as proposed.
SAVE_ANSWERS=("${PROPOSED[@]}")
purchase_header "FZ 92/2026"
item A000005 10.00 2
keys C-w
finish_save
close_and_leave

"$PY" - "$data" "$ksef" <<'PY' || e2e_fail "the next purchase carries the first one's KSeF number"
import sys
import warehouse_checks as checks
data, ksef = sys.argv[1], sys.argv[2]
heads = {r.nr_obcego.strip(): r.nr_ksef.strip() for r in checks.table(data, 'NAGLOWEK')
         if r.dokument.strip() == 'Pz' and r.nr_obcego.strip() in ('FZ 91/2026', 'FZ 92/2026')}
assert heads == {'FZ 91/2026': ksef, 'FZ 92/2026': ''}, heads
PY
echo "ok"
