#!/usr/bin/env bash
# An advance invoice made from a discounted order agrees with the order, on a fresh demo folder:
# AGRO15 orders 3.5 of A000005 (193.20 net, 23 %) at 5 % off, the order saved with its
# reservation and approved: priced net, the line is 3.5 x 183.54 = 642.39 net, 147.75 VAT,
# 790.14 gross. An advance invoice ("Faktury zaliczkowe", "Wystawienie", priced gross) takes
# the order's data ("Chcesz ściągnąc dane z zamówienia? Tak") and shows the order's 790.14,
# never the 790.16 its line would come to from the gross price rounded after the discount
# (237.64 - 5 % = 225.76, x 3.5 = 790.16).
# Usage: advance_from_order_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

start_agro15_order
typed_line A000005 3.5 "" 5
wait_for "BRUTTO:          790.14"
save_approved_first_order

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_advance_chain_header
wait_for "Chcesz ściągnąc dane z zamówienia?"
keys T
wait_for "Wybierz dok. zamówienia"
keys Enter
wait_for "Wybierz okres"
keys C-w
wait_for "ZM 1/${E2E_NOW_MY}"
keys Enter
for ((n = 0; n < 100; n++)); do
  e2e_look
  [[ $shot == *"  1│ A000005"* && $shot == *"BRUTTO:  "*[0-9]* ]] && break
  if [[ $shot == *"Czy dokonać wyboru ?"* ]]; then keys T; fi
  if [[ $shot == *"Ustawić status zamówienia na \"zrealizowane\"?"* ]]; then keys T; fi
  sleep 0.2
done
settled
on_screen "BRUTTO:          790.14" ||
  e2e_fail "the advance does not come to the order's 790.14: $(screen)"
on_screen "NETTO:          642.39   VAT:          147.75" ||
  e2e_fail "the advance's net and VAT are not the order's: $(screen)"
# Left unsaved: the end menu's "ANULOWANIE DANYCH".
for ((i = 0; i < 5; i++)); do
  on_screen "ANULOWANIE DANYCH" && break
  keys Escape
  sleep 0.7
done
wait_for "ANULOWANIE DANYCH"
keys End
keys Enter
for ((i = 0; i < 100; i++)); do
  on_screen "Czy wprowadzanie nowego dokumentu ?" && keys N
  on_screen "═Faktury zaliczkowe═" && break
  sleep 0.2
done
wait_for "═Faktury zaliczkowe═"
escape_to_the_end
e2e_expect_end 0
echo "ok"
