#!/usr/bin/env bash
# The packaging register ("Kartoteki", "Rejestr opakowań") of an operator who may work in
# warehouse 1 only, on a fresh demo folder: the list is marked filtered over its frame, offers
# the first packaging card of warehouse 1 first and shows it in the information window under the
# list ("Skrót:", "Nazwa:"); the code of the first crate of warehouse 2 typed finds no card of
# it, only the next card of warehouse 1. The cards' warehouses are read by python3-dbf.
# Usage: packaging_register_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_fixture_rows>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
fixture="$4"

# The first packaging card of warehouse 1 and of warehouse 2 by code, and the first card of
# warehouse 1 after the warehouse-2 one.
read -r first1 first2 next1 < <(/usr/bin/python3 - "$cfg/P0001" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
cards = sorted((r.material.strip(), r.magazyn) for r in t
               if not dbf.is_deleted(r) and r.filt == '11' and r.grupa == 'o'
               and r.przeds == '0001' and r.zaklad == '1')
w1 = [c for c, m in cards if m == 1]
w2 = [c for c, m in cards if m == 2]
print(w1[0], w2[0], min(c for c in w1 if c > w2[0]))
PY
) || e2e_fail "no packaging cards in warehouses 1 and 2"
[[ $first1 < $first2 ]] || e2e_fail "the demo's first crate is not of warehouse 1"
"$fixture" "$cfg" 0001 1 warehouses 3 1 || e2e_fail "the operator's warehouses not set"

e2e_start ZEL_OPERATOR=3 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_packaging_register
wait_for "Nazwa:"
settled
top="$(screen | head -n 1)"
[[ $top == *"Filtr═"*"═Lista opakowań═"*"═╗" ]] || e2e_fail "the list is not marked filtered: $top"
screen_line "Skrót:" | grep -qF "$first1" ||
  e2e_fail "the window does not show $first1: $(screen)"
# The warehouse-2 crate's code typed: the search stands on the next card of warehouse 1.
type_text "$first2"
wait_for "Skrót: $next1"
! on_screen "│$first2 " || e2e_fail "the warehouse-2 crate $first2 is offered: $(screen)"
keys Escape
wait_gone "Lista opakowań"
keys Escape
wait_gone "Przedmioty obrotu"
leave_program
e2e_expect_end 0
echo "ok"
