#!/usr/bin/env bash
# The change of enterprise or branch from the main menu with the two demo enterprises. The
# second enterprise is given its own goods-code picture and document-number width beforehand;
# the parameter screens show the values of the enterprise the program works on after each
# change, a value saved with Ctrl+W after the change goes to the new enterprise's memory file
# only, choosing the current pair again changes nothing, and the program ends with code 0. An
# arrow key whose sequence comes apart moves on the main menu after the change.
# Usage: enterprise_change_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

file1="$(param_file 0001 1)"
file2="$(param_file 0002 1)"
[ -n "$file1" ] && [ -n "$file2" ] || e2e_fail "parameter files of the demo enterprises missing"
"$memcheck" "$file2" sp_pict "ZZ0002" || e2e_fail "cannot set sp_pict in $file2"
"$memcheck" "$file2" sp_nr_szer 40 || e2e_fail "cannot set sp_nr_szer in $file2"
sum1="$(sha256sum <"$file1")"

PICT="Format skrótu przedmiotu obrotu:"
WIDTH="Szerokość kolumny \"Nr dokumentu\" w przeglądarkach:"
CHOICE="Przedsiębiorstwo i zakład"

# Screens 1 and 9 show the picture and the width given.
see_picture() { see_on_screen 1 "$PICT $1 "; }
see_width() { see_on_screen 9 "$WIDTH $1"; }

# The main menu's change of enterprise: the list with the current pair first; the pair on
# the line given (1-based) is chosen.
change_to_line() {
  leave_to_main_menu
  keys Home Down
  keys Enter
  wait_for "$CHOICE"
  local first
  first="$(screen | grep -E "║  000[12] 1  " | head -n 1)"
  [[ "$first" == *"$2"* ]] || e2e_fail "the current pair $2 is not offered first: $first"
  local moves=(Home)
  for ((k = 1; k < $1; k++)); do moves+=(Down); done
  keys "${moves[@]}"
  keys Enter
  wait_gone "$CHOICE"
  wait_for "$MAIN_MENU"
  wait_for "$MENU_HELP"
}

leave_to_main_menu() {
  if on_screen "═Parametry═"; then
    keys Escape
    wait_gone "═Parametry═"
  fi
  wait_for "$MAIN_MENU"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "System VORNA - program ZELMORAN"
see_picture "XXXXXXXXXXXXX"
see_width 20

# To the second enterprise: its own values.
change_to_line 2 "0001 1"
see_picture "ZZ0002"
see_width 40

# Arrow keys whose sequences come apart (the Esc first, its rest a moment later, as over a slow
# link) move on the main menu: never an Esc asking whether to end the work, never letters.
leave_to_main_menu
for rest in "OB" "[B"; do
  keys Home
  e2e_tmux send-keys -t "=$S:" -H 1b
  sleep 0.08
  e2e_tmux send-keys -t "=$S:" -l "$rest"
  sleep 0.3
  on_screen "$LEAVE_QUESTION" && e2e_fail "a split arrow ($rest) read as Esc"
  keys Enter
  wait_for "$CHOICE"
  keys Escape
  wait_gone "$CHOICE"
  wait_for "$MAIN_MENU"
done
open_params_menu

# A value saved there goes to its own file.
run_params_entry 1
wait_for "$PICT ZZ0002 "
keys Down
keys C-y
type_text "QX22"
keys C-w
wait_gone "$PICT"
wait_for "═Parametry═"

# Back to the first enterprise: its values, not the second one's.
change_to_line 2 "0002 1"
see_picture "XXXXXXXXXXXXX"
see_width 20

# The same pair again: nothing changes.
change_to_line 1 "0001 1"
see_picture "XXXXXXXXXXXXX"

leave_program
e2e_expect_end 0

[ "$(sha256sum <"$file1")" = "$sum1" ] || e2e_fail "the first enterprise's parameter file changed"
got="$("$memcheck" "$file2" sp_pict)"
[ "$got" = "QX22" ] || e2e_fail "sp_pict of the second enterprise is \"$got\", expected QX22"
echo "ok"
