#!/usr/bin/env bash
# The recipe register ("Definicja receptur") keeps its lower pane on the recipe under the
# cursor: two recipes are defined on a fresh demo folder (A000010 of A000005 and A000007, then
# then A000018 of A000005 alone); moving the highlight with Down and Up redraws the pane
# ("Skrót │ Mag │ Ilość │ Nazwa materiału") with the components of the recipe now highlighted,
# each time, without leaving the register; a component's quantity edited in the components
# window shows in its row at once.
# Usage: recipe_register_pane_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
define_recipe_a000010
keys Home
for _ in 1 2 3 4 5 6 7 8; do keys Down; done # Kartoteki
keys Enter
wait_for "Definicja receptur"
keys Down Down Down Down Enter
help=("F4/Enter/Tab-Składniki" "Alt+Q-Wyliczenie")
wait_for_any 20 "${help[@]}"
keys IC
wait_for "Czy zdefiniować nową recepturę ?"
keys T
pick 4 A000018
wait_for "Sposób realizacji receptury"
keys Enter # during an internal receipt
wait_for "Receptura nie posiada żadnej pozycji !"
keys T
component A000005 3 1
keys Escape
wait_for_any 20 "${help[@]}"
settled

# One movement key, then the pane as the register leaves it.
move() {
  keys "$1"
  settled
}
both="A000007      │   1│" # the second component of A000010 only
move Up
move Up
wait_for "Mydło w plastrze 10"
on_screen "$both" || e2e_fail "on A000010 the pane does not show its components: $(screen)"
move Down
! on_screen "$both" || e2e_fail "on A000018 the pane still shows A000010's components: $(screen)"
on_screen "A000005      │   1│" || e2e_fail "on A000018 the pane does not show its component"
move Up
on_screen "$both" || e2e_fail "back on A000010 the pane does not show its components: $(screen)"

# A component's quantity edited in the components window (2 -> 2.5): its row shows the new
# quantity as soon as the form closes.
keys Enter
wait_for "Esc/Ctrl_W/Tab-Koniec"
keys Enter
wait_for "Czy dokonać edycji wybranej pozycji receptury ?"
keys T
wait_for "Składnik"
keys BSpace BSpace BSpace BSpace BSpace
type_text 2.5
keys Enter
sleep 0.3
keys Enter # the remark
wait_gone "Ilość:"
settled
row="$(screen_line "A000005      │   1│")"
[[ $row == *"2.500"* ]] || e2e_fail "the edited component's row shows: $row"
keys Escape
wait_for_any 20 "${help[@]}"
settled

keys Escape
wait_for "Czy kontynuować edycję receptur ?"
keys N
wait_gone_all "${help[@]}"
keys Escape
leave_program
e2e_expect_end 0
echo "ok"
