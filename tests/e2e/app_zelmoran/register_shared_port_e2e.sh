#!/usr/bin/env bash
# Two cash registers on one serial port with one number, on a fresh demo folder: a SYSTEM
# 600/ALFA register "Kasa 1" added in the device register as proposed (COM1, number 1), then a
# POSNET register "Kasa 2" (a Neo on its serial link, COM1 as proposed). Saving the second warns
# that "Kasa 1" already works on COM1 with number 1 (a sending meant for one would reach the
# other); both are kept. A third register on COM2 is saved without the warning. An outside
# reader (python3-dbf) finds the three registers with their ports.
# Usage: register_shared_port_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
data="$cfg/P0001"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
add_sys600_register "Kasa 1"

# The POSNET register on the same port.
fiscal_entry 8
wait_for "Zdefiniowane urządzenia"
keys IC
add_posnet_neo_register "Kasa 2"
wait_for "Na porcie COM1 z numerem 1 pracuje już:"
on_screen "Kasa 1" || e2e_fail "the warning does not name Kasa 1: $(screen)"
on_screen "Dane wysłane do tej kasy trafią także tam !" || e2e_fail "no consequence said"
keys Enter
wait_gone "pracuje już:"
wait_for "Zdefiniowane urządzenia"
wait_for "Kasa 2"

# A third one on COM2: no warning.
keys IC
wait_for "Czy dopisać nowe urządzenie ?"
keys T
pick_kind 5
keys Enter
wait_for "Parametry SYSTEM 600/ALFA"
type_text "Kasa 3"
keys Enter
settled
# Down to the port ("Port szeregowy:"), Right to COM 2.
port_row="$(screen | grep -n -F "Port szeregowy:" | head -n 1 | cut -d: -f1 || true)"
[ -n "$port_row" ] || e2e_fail "no port on the screen: $(screen)"
for ((n = 0; n < 12; n++)); do
  [ "$(($(cursor_at | cut -d' ' -f1) + 1))" = "$port_row" ] && break
  keys Down
  settled
done
keys Right
wait_for "COM 2"
keys C-w
for ((n = 0; n < 30; n++)); do
  on_screen "pracuje już:" && e2e_fail "a register on its own port was warned of: $(screen)"
  on_screen "Kasa 3" && on_screen "Zdefiniowane urządzenia" && break
  sleep 0.1
done
wait_for "Kasa 3"
keys Escape
wait_gone "Zdefiniowane urządzenia"
keys Escape
leave_program
e2e_expect_end 0

/usr/bin/python3 - "$data" <<'PY' || e2e_fail "the registers are not stored with their ports"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/FISK_URZ.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
got = sorted((r.opis.strip(), r.port.strip(), r.numer.strip()) for r in t if not dbf.is_deleted(r))
assert got == [('Kasa 1', '1', '1'), ('Kasa 2', '1', '1'), ('Kasa 3', '2', '1')], got
PY
echo "PASS"
