#!/usr/bin/env bash
# A stored invoice that issued its goods, opened for editing once its kind has dated items, on a
# fresh demo folder: the invoice kind is set to dated items (an outside writer, python3-dbf), the
# demo's invoice FV 1 of the last month (it issued 2 of T000001, 1 of T000003 and 3 of A000005)
# is opened from the register, its header accepted as proposed (it gets no delivery date of its
# own), each line given the delivery date 20.12.2026, and saved. The save offers the delivery
# document of that day, which is accepted as proposed and saved. An outside reader then finds the
# goods issued once: the stock of each is what it was before the edit (the delivery document
# issued what the edit gave back), and the invoice itself marked as moving no stock.
# Usage: delivery_edit_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/delivery_e2e_lib.sh"

# The invoice kind with dated items; the stock of the invoice's goods noted.
dated_invoice_kind A000005 T000001 T000003

# The delivery document: its header as proposed, then saved from its item browse.
delivered=""
delivery() { delivery_saved_at "A000005"; }

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
open_document_register
wait_for "FV 1/${E2E_PREV_MY}"
wait_for "Ins-Dodanie dokumentu,Enter/F4-Edycja"
keys Enter
if on_screen "Czy dokonać edycji dokumentu ?"; then keys T; fi
wait_for "Kontrahent: HURT1"
to_items
# Each accepted date takes the browse on to the next line.
date_line 20122026
date_line 20122026
date_line 20122026
save_with_delivery

"$PY" - "$data" "$work/before.txt" <<'PY' || e2e_fail "the goods were not issued once"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
before = dict((l.split()[0], float(l.split()[1])) for l in open(sys.argv[2]))
n = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
live = [r for r in n if not dbf.is_deleted(r)]
deliveries = [r for r in live if r.wtorny == 1 and r.data_dost is not None]
assert len(deliveries) == 1, [(r.nr_dowodu.strip(), r.wtorny, r.data_dost) for r in live]
base = [r for r in live if r.nr_dowodu.strip().startswith('FV 1/')]
assert len(base) == 1 and base[0].czy_nic, [(r.nr_dowodu.strip(), r.czy_nic) for r in base]
s = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
s.open()
for m in ('A000005', 'T000001', 'T000003'):
    now = sum(r.ilosc for r in s if not dbf.is_deleted(r) and r.filt == '11'
              and r.material.strip() == m)
    assert round(before[m] - now, 3) == 0, (m, before[m], now)
PY

browse_left_to_main_menu "Przegląd i edycja dokumentów"
wait_for "$MAIN_MENU"
keys Escape
leave_program
echo "an edit giving its goods to a delivery document: OK"
