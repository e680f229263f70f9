#!/usr/bin/env bash
# An order that reserves most of a goods item's stock, delivered whole, on a fresh demo folder:
# a new goods item CEM001 made in the goods register and 132 of it bought; AGRO15 orders 100 of
# it, the save reserves the 100 and the order is approved (F2); a new invoice takes its line
# with Alt+F7 (the check runs as the line is copied) and its quantity is confirmed again. What
# the order itself reserved is free for it: the line keeps its 100 with no word of an exceeded reservation (with the
# order's own share counted against it the check saw 100 reserved for others where 132 - 100 =
# 32 is left, "Przekroczono ilość zarezerwowaną o 68.00000 !"). The invoice is saved with the
# 100, and an outside reader finds its line and the card's 32 left on hand.
# Usage: order_own_reservation_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

SALES_SAVE_ANSWERS=("${SAVE_ANSWERS[@]}")
source "$(dirname "$0")/warehouse_e2e_lib.sh" # its own answers of a warehouse save

# A goods item of its own, whose card the program makes: a new card takes reservations under
# the order settings (the demo's cards were laid without the mark). 132 of it bought.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_goods_list
keys Insert
wait_for "Czy dodać nową pozycję ?"
keys Enter
wait_for "Wybierz grupę"
keys Down Enter
wait_for "F2-Wybór gr./Jm/Waluty"
type_text "CEM001"
keys Enter
type_text "Cement w workach"
keys Enter
for _ in 1 2 3 4 5 6; do keys Enter; done
wait_for "Minimum:"
keys C-w
wait_gone "F2-Wybór gr./Jm/Waluty"
wait_for "CEM001"
leave_goods_list
saved_purchase "FZ 5/2027" CEM001 20.00 132
SAVE_ANSWERS=("${SALES_SAVE_ANSWERS[@]}")

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_order_for_agro15
to_items
# The line: 100 at the price 25.00 (the new card has no sale price).
typed_line CEM001 100 25.00
save_approved_first_order

outside_reader "$data" <<'PY' || e2e_fail "the order did not reserve its 100"
import sys
from dbf_tables import live_rows
card = [(r.rezerwacja, r.ilosc, r.blokada) for r in live_rows(sys.argv[1], 'STAN_MAG')
        if r.filt.strip() == '11' and r.material.strip() == 'CEM001' and r.magazyn == 1]
assert card == [(100.0, 132.0, True)], card
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
copy_order_to "ZM 1/${E2E_NOW_MY}"
keys Enter
for ((n = 0; n < 150; n++)); do
  e2e_look
  [[ $shot == *"Przekroczono ilość zarezerwowaną"* ]] &&
    e2e_fail "the order's own reservation was counted against it: $shot"
  [[ $shot == *"  1│ CEM001"* && $shot == *"Struktura stawkowa"* ]] && break
  if [[ $shot == *"Czy dokonać wyboru ?"* ]]; then keys T; fi
  if [[ $shot == *"Ustawić status zamówienia na \"zrealizowane\"?"* ]]; then keys T; fi
  sleep 0.2
done
settled
! on_screen "Przekroczono ilość zarezerwowaną" ||
  e2e_fail "the order's own reservation was counted against it: $(screen)"
screen_line "  1│ CEM001" | grep -q "100.000" || e2e_fail "the line is not the order's 100: $(screen)"
# The line's quantity confirmed as it stands (typed again): checked against the reservations.
keys Enter
settled
keys Enter
settled
type_text 100
sleep 0.4 # a digit typed in the item list waits for a scanner burst
keys Enter
for ((n = 0; n < 100; n++)); do
  on_screen "Przekroczono ilość zarezerwowaną" &&
    e2e_fail "the order's own reservation was counted against it: $(screen)"
  on_screen "% bon." && break
  sleep 0.1
done
wait_for "% bon."
keys Enter
settled
keys Enter
settled
SAVE_ANSWERS+=("Chcesz przepisać dodatkowe dane z zamówienia?|Enter|!"
  "Dane dodatkowe z zamówienia zostały skopiowane|Enter|!")
to_save_choice
keys Enter
finish_save
leave_register_after_save "Ins-Dodanie dokumentu"

outside_reader "$data" <<'PY' || e2e_fail "the invoice does not deliver the order's 100"
import sys
from dbf_tables import live_rows
data = sys.argv[1]
k = [r.kontrahent for r in live_rows(data, 'KONTRAHE') if r.skrot.strip() == 'AGRO15'][0]
inv = [r for r in live_rows(data, 'NAGLOWEK') if r.dokument.strip() == 'Fa' and r.kontrahent == k]
assert len(inv) == 1, len(inv)
lines = [(r.material.strip(), round(r.ilosc, 3)) for r in live_rows(data, 'POZYCJE')
         if r.odnosnik == inv[0].odnosnik and r.nr_poz.strip() != '0']
assert lines == [('CEM001', 100.0)], lines
card = [round(r.ilosc, 3) for r in live_rows(data, 'STAN_MAG')
        if r.filt.strip() == '11' and r.material.strip() == 'CEM001' and r.magazyn == 1]
assert card == [32.0], card
PY
echo "ok"
