#!/usr/bin/env bash
# The units picker of a goods card on a fresh demo folder: a new card's unit field holds the
# card's "szt.", and F2 opens "Jednostki miary - wybór" on it. The demo's six units in their
# order (kg, l, m, opak., szt., usł.) leave only one unit after "szt.": the picker fills its
# four rows with the units before it ("m", "opak."), "szt." highlighted third, so that Enter
# takes it back into the card.
# Usage: units_picker_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

cursor() { e2e_tmux display-message -p -t "=$S:" '#{cursor_y},#{cursor_x}'; }

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_goods_list
keys Insert
wait_for "Czy dodać nową pozycję ?"
keys Enter
wait_for "Wybierz grupę"
keys Down Enter
wait_for "F2-Wybór gr./Jm/Waluty"
type_text "E2E001"
keys Enter
type_text "Towar testowy E2E"
keys Enter
settled
# The fields as the card offers them, up to the unit (row 18, column 9).
for ((i = 0; i < 40; i++)); do
  [ "$(cursor)" = "18,9" ] && break
  keys Enter
  settled
done
[ "$(cursor)" = "18,9" ] || e2e_fail "the unit field was not reached"
wait_for "J.m. szt."
keys F2
wait_for "Jednostki miary - wybór"
wait_for "Wzorzec:"
settled
# The upper pane's rows under its header line, up to its frame.
rows="$(screen | sed -n '6,9p' | sed 's/^║│//; s/ *│║$//' | paste -sd '|')"
[ "$rows" = "m|opak.|szt.|usł." ] || e2e_fail "the picker shows the rows: $rows"
keys Enter
wait_gone "Jednostki miary - wybór"
wait_for "J.m. szt."
# The card saved, the register left.
keys C-w
wait_gone "F2-Wybór gr./Jm/Waluty"
wait_for "E2E001"
leave_goods_list
echo "ok"
