#!/usr/bin/env bash
# Customer orders under the demo's order control ("Kontrola należności kontrahenta: Tak"), on a
# fresh demo folder. The demo's customers have a credit limit (50 000.00 each). With the
# limit of AGRO15 set to 0 (python3-dbf, before the start) its order of 3 x A000005 (712.91) is
# refused on its save as over the limit (the limit of 0 is a limit) and not admitted; a new
# invoice's copy of an order (Alt+F7, the order kind, the period as proposed) then says that the
# customer's order is there but not admitted, not that the period holds no order. With the
# demo's limit back, a second order is admitted on its save (no window) and the copy lists it,
# and it alone. An outside reader checks the statuses: 1 (not admitted) and 2 (admitted).
# Usage: order_admission_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

# AGRO15's limit set to $1.
set_limit() {
  outside_reader "$data" "$1" <<'PY' || e2e_fail "the limit of AGRO15 could not be set"
import sys
import dbf
data, limit = sys.argv[1], float(sys.argv[2])
t = dbf.Table(data + '/KONTRAHE.dbf', codepage='cp852')
t.open(dbf.READ_WRITE)
n = 0
for r in t:
    if dbf.is_deleted(r):
        continue
    if r.skrot.strip() == 'AGRO15':
        with r:
            r.limit_z = limit
        n += 1
t.close()
assert n == 1, n
PY
}
outside_reader "$data" <<'PY' || e2e_fail "the demo's customers have no credit limits"
import sys
from dbf_tables import live_rows
rows = live_rows(sys.argv[1], 'KONTRAHE')
assert rows and all(r.limit_z == 50000.00 for r in rows), \
    [(r.skrot, r.limit_z) for r in rows if r.limit_z != 50000.00]
PY

SAVE_ANSWERS=("═Pierwszy format dokumentu═|Enter" "═Drugi format dokumentu═|Enter" "${SAVE_ANSWERS[@]}")
# An order of 3 x A000005 for AGRO15 saved with its reservation, until the register shows it
# ($1 its number); the question of the refusal, when shown, is left on the screen.
save_order() {
  open_customer_orders_menu
  keys Home
  keys Enter
  wait_for "Kontrahenci wszyscy"
  wait_for "AGRO15"
  keys Enter
  # An empty register offers a new order at once; one holding orders on Ins.
  wait_for_any 20 "Czy dodać nowe zamówienie ?" "│Zm        │"
  if ! on_screen "Czy dodać nowe zamówienie ?"; then
    settled
    keys IC
  fi
  wait_for "Czy dodać nowe zamówienie ?"
  keys T
  wait_for "Kontrahent: AGRO15"
  to_items
  add_line A000005 3
  to_save_choice
  keys Enter
  answer_until "Rezerwacja towarów"
  reserve_order_line 3.000
  local n
  for ((n = 0; n < 300; n++)); do
    on_screen "Zamówienie nie dopuszczone do realizacji !" && return 0
    on_screen "│Zm        │ $1" && return 0
    sleep 0.1
  done
  e2e_fail "the order's save did not end: $(screen)"
}
leave_orders() {
  keys Escape
  settled
  if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
  wait_for "Zamówienia odbiorców wg dokumentów"
  keys Escape
  settled
  escape_to_the_end
  e2e_expect_end 0
}

# ---- A limit of 0: the order refused, the copy says so ------------------------------------
set_limit 0
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
save_order "ZM 1/${E2E_NOW_MY}"
on_screen "Przekroczony limit należności." || e2e_fail "the order over a limit of 0 was admitted"
keys Enter
wait_gone "Przekroczony limit należności."
wait_for "│Zm        │ ZM 1/${E2E_NOW_MY}"
leave_orders

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
copy_order_to "Zamówienia kontrahenta niedopuszczone do realizacji: 1"
on_screen "W zadanym okresie brak zamówień dopuszczonych do realizacji !" ||
  e2e_fail "the copy does not say the orders are not admitted: $(screen)"
keys Enter
wait_gone "niedopuszczone do realizacji"
abandon_invoice

# ---- The demo's limit: the order admitted, the copy lists it ------------------------------
set_limit 50000
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
save_order "ZM 2/${E2E_NOW_MY}"
! on_screen "Przekroczony limit należności." || e2e_fail "the order under the limit was refused"
wait_for "│Zm        │ ZM 2/${E2E_NOW_MY}"
leave_orders

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
copy_order_to "ZM 2/${E2E_NOW_MY}"
! on_screen "ZM 1/${E2E_NOW_MY}" || e2e_fail "the copy lists the order not admitted: $(screen)"
abandon_invoice

outside_reader "$data" <<'PY' || e2e_fail "the orders' statuses are not as saved"
import os
import sys
from dbf_tables import live_rows
NOW_MY = os.environ['E2E_NOW_MY']
status = {r.nr_dowodu.strip(): int(r.status) for r in live_rows(sys.argv[1], 'NAGLOWEK')
          if r.dokument.strip() == 'Zm'}
assert status == {'ZM 1/' + NOW_MY: 1, 'ZM 2/' + NOW_MY: 2}, status
PY
echo "orders admitted under the demo's credit limits: OK"
