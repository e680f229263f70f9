#!/usr/bin/env bash
# The program on a demo data folder in a tmux pane: its title and main menu; values changed on
# two parameter screens and saved with Ctrl+W (the goods-code picture of the system parameters,
# an option and a number of the general parameters 2); the menu left with exit code 0 and the
# new values in the parameter memory file. A second run shows the new values on the screens;
# changes left with Esc there keep the memory file's bytes as they were.
# Usage: app_zelmoran_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

file="$(param_file 0001 1)"
[ -n "$file" ] || e2e_fail "no parameter file of 0001/1"
for check in "sp_pict|XXXXXXXXXXXXX" "sp_kntopak|.F." "sp_nr_szer|20"; do
  got="$("$memcheck" "$file" "${check%%|*}")" || e2e_fail "${check%%|*} missing in $file"
  [ "$got" = "${check#*|}" ] || e2e_fail "demo value of ${check%%|*} is \"$got\""
done

# First run: the operator given by name, the enterprise and branch by the environment.
e2e_start ZEL_OPERATOR=Magazynier ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "System VORNA - program ZELMORAN"
open_params_menu

run_params_entry 1
wait_for "Format skrótu przedmiotu obrotu: XXXXXXXXXXXXX"
keys Down
keys C-y
type_text "XX99"
wait_for "Format skrótu przedmiotu obrotu: XX99 "
keys C-w
wait_gone "Format skrótu przedmiotu obrotu:"
wait_for "═Parametry═"

run_params_entry 9
wait_for "Rozliczanie opakowań z kontrahentami: Nie"
keys Space
wait_for "Rozliczanie opakowań z kontrahentami: Tak"
keys Down Down Down Down Down Down
keys C-y
type_text "30"
keys C-w
wait_gone "Rozliczanie opakowań z kontrahentami:"
wait_for "═Parametry═"

leave_program
e2e_expect_end 0

for check in "sp_pict|XX99" "sp_kntopak|.T." "sp_nr_szer|30"; do
  got="$("$memcheck" "$file" "${check%%|*}")" || e2e_fail "${check%%|*} missing in $file"
  [ "$got" = "${check#*|}" ] || e2e_fail "${check%%|*} in $file is \"$got\", expected ${check#*|}"
done
saved="$(sha256sum <"$file")"

# Second run: the saved values are shown; changes left with Esc change nothing.
e2e_start ZEL_OPERATOR=Magazynier ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "System VORNA - program ZELMORAN"
open_params_menu

run_params_entry 1
wait_for "Format skrótu przedmiotu obrotu: XX99 "
keys Down
keys C-y
type_text "YY12"
wait_for "Format skrótu przedmiotu obrotu: YY12 "
keys Escape
wait_gone "Format skrótu przedmiotu obrotu:"
wait_for "═Parametry═"

run_params_entry 9
wait_for "Rozliczanie opakowań z kontrahentami: Tak"
wait_for "Szerokość kolumny \"Nr dokumentu\" w przeglądarkach: 30"
keys Space
wait_for "Rozliczanie opakowań z kontrahentami: Nie"
keys Escape
wait_gone "Rozliczanie opakowań z kontrahentami:"
wait_for "═Parametry═"

# Opened again in the same run: the values from before the Esc.
see_on_screen 1 "Format skrótu przedmiotu obrotu: XX99 "
see_on_screen 9 "Rozliczanie opakowań z kontrahentami: Tak"

leave_program
e2e_expect_end 0
[ "$(sha256sum <"$file")" = "$saved" ] || e2e_fail "the parameter file changed after Esc"
echo "ok"
