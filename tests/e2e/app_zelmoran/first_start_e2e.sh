#!/usr/bin/env bash
# Start-up without an operator in the environment and without the station's memory of an
# enterprise: the operator and enterprise choices are answered by keys.
#  - Esc at the enterprise choice, and an operator whose password is refused, end the program
#    (code 1) before the main menu;
#  - the operator with a password types it into the masked window and works on the enterprise
#    chosen (its own goods-code picture on the system parameters screen);
#  - the next start asks for the operator again but takes the enterprise the station used last.
# Usage: first_start_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

file2="$(param_file 0002 1)"
[ -n "$file2" ] || e2e_fail "no parameter file of 0002/1"
"$memcheck" "$file2" sp_pict "ZZ0002" || e2e_fail "cannot set sp_pict in $file2"

OPERATORS="═ Operator ═"
CHOICE="Przedsiębiorstwo i zakład"
PASSWORD="═ Hasło ═"
station() { find "$cfg" -maxdepth 1 -iname 'STACJA07.INI' | head -n 1; }

# The operator list offers the three demo operators; the one on the given line is chosen.
choose_operator() {
  wait_for "$OPERATORS"
  wait_for "1 Administrator"
  wait_for "2 Sprzedawca"
  wait_for "3 Magazynier"
  local moves=(Home)
  for ((k = 1; k < $1; k++)); do moves+=(Down); done
  keys "${moves[@]}"
  keys Enter
  wait_gone "$OPERATORS"
}

# The main menu never came: no key help of the menu, no menu entry.
never_menu() {
  if on_screen "$MAIN_MENU"; then e2e_fail "the main menu was shown"; fi
}

# 1. Esc at the enterprise choice: the program says so and ends.
[ -z "$(station)" ] || e2e_fail "the demo folder already holds the station's memory"
e2e_start
choose_operator 1
wait_for "$CHOICE"
wait_for "0001 1  HURTDEMO"
wait_for "0002 1  SKLEP2"
keys Escape
wait_for "Nie wybrano przedsiębiorstwa i zakładu."
keys Enter
e2e_expect_end 1
never_menu

# 2. A refused password, then Esc in the password window: not logged in, the program ends
#    before the main menu even when an enterprise is then chosen.
e2e_start
choose_operator 2
wait_for "$PASSWORD"
type_text "zle"
wait_for "***"
keys Enter
wait_for "Błędne hasło !"
keys Enter
wait_for "$PASSWORD"
keys Escape
wait_for "Operator Sprzedawca nie został zalogowany."
keys Enter
for ((i = 0; i < 200; i++)); do
  [ -s "$work/rc.$S" ] && break
  if on_screen "$CHOICE"; then
    keys Enter
    break
  fi
  sleep 0.05
done
e2e_expect_end 1
never_menu
rm -f "$(station)"

# 3. The password typed (masked), the second enterprise chosen: the program works on it.
e2e_start
choose_operator 2
wait_for "$PASSWORD"
type_text "demo"
wait_for "****"
if on_screen "demo"; then e2e_fail "the password is shown"; fi
keys Enter
wait_for "$CHOICE"
keys Home Down
keys Enter
wait_gone "$CHOICE"
see_on_screen 1 "Format skrótu przedmiotu obrotu: ZZ0002 "
leave_program
e2e_expect_end 0

# 4. Next start: the operator is asked again, the enterprise is the one used last.
e2e_start
choose_operator 1
wait_for "$MAIN_MENU"
if on_screen "$CHOICE"; then e2e_fail "the enterprise was asked again"; fi
see_on_screen 1 "Format skrótu przedmiotu obrotu: ZZ0002 "
leave_program
e2e_expect_end 0
echo "ok"
