#!/usr/bin/env bash
# Every parameter screen of the main menu opens and closes with Esc, back to the menu, and the
# program then ends with exit code 0 and nothing on its error output. Where the first row of a
# screen is an option list, its value is changed (SPACE) before the Esc: the parameter memory
# file of the enterprise must still have the same bytes at the end (Esc commits nothing).
# The five pages of the postings screen are opened one by one; screen 11 is opened through
# both answers of its deposit-packaging question.
# Usage: params_screens_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

file="$(param_file 0001 1)"
[ -n "$file" ] || e2e_fail "no parameter file of 0001/1"
before="$(sha256sum <"$file")"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "System VORNA - program ZELMORAN"
open_params_menu

# Changes the value of the current row with SPACE and waits until the screen shows it.
change_current_row() {
  local was
  was="$(screen)"
  keys Space
  for ((i = 0; i < 50; i++)); do
    [ "$(screen)" != "$was" ] && return 0
    sleep 0.1
  done
  e2e_fail "SPACE changed nothing on the screen ($1)"
}

# Esc from a screen: the screen is gone and the "Parametry" submenu is back.
escape_to_submenu() {
  keys Escape
  wait_gone "$1"
  wait_for "═Parametry═"
  wait_for "$MENU_HELP"
}

# position in the submenu | a text of the screen | change the first row (1) or not (0)
while IFS='|' read -r pos label change; do
  [ -n "$pos" ] || continue
  run_params_entry "$pos"
  wait_for "$label"
  [ "$change" = 1 ] && change_current_row "$label"
  escape_to_submenu "$label"
done <<'TABLE'
1|Rejestr przedmiotów obrotu:|1
2|Kontrolować stan magazynowy:|1
3|Sposób wystawiania paragonów wtórnych do faktur:|1
4|Lewy margines dla wydruków:|0
5|Przeliczanie cen BRUTTO na NETTO:|1
6|Liczba miejsc po przecinku dla pola ilość:|0
8|Wprowadzanie zamienników towarów:|1
9|Rozliczanie opakowań z kontrahentami:|1
10|Edycja ceny opakowania na dokumencie:|1
12|Przesyłana nazwa towaru:|1
13|Znaki graficzne:|1
TABLE

# Screen 11: the deposit-packaging question first. Enter on the default (No) opens the plain
# screen; Yes opens it with the deposit-packaging rows.
run_params_entry 11
wait_for "Wejść do parametrów z obsługą opakowań kaucyjnych?"
keys Enter
wait_for "Sposób ściągania dok. pierwotnych na fakturę:"
if on_screen "opakowań kaucyjnych:"; then e2e_fail "No opened the deposit rows"; fi
change_current_row "screen 11"
escape_to_submenu "Sposób ściągania dok. pierwotnych na fakturę:"

run_params_entry 11
wait_for "Wejść do parametrów z obsługą opakowań kaucyjnych?"
keys Left
keys Enter
wait_for "Wystawianie faktury dla opakowań kaucyjnych:"
change_current_row "screen 11 with deposits"
escape_to_submenu "Wystawianie faktury dla opakowań kaucyjnych:"

# Screen 7: a menu of five pages; each page opens and closes with Esc (nothing changed: the
# pages save the set on every close).
run_params_entry 7
wait_for "KASA / BANK"
for page in "(FK)" "(ROZRACHUNKI)" "(KASA/BANK)" "(KSIĘGA/RYCZAŁT)" "(VAT)"; do
  case "$page" in
  "(FK)") keys Home ;;
  "(ROZRACHUNKI)") keys Home Down ;;
  "(KASA/BANK)") keys Home Down Down ;;
  "(KSIĘGA/RYCZAŁT)") keys End Up ;;
  "(VAT)") keys End ;;
  esac
  keys Enter
  wait_for "Parametry przesyłów $page"
  keys Escape
  wait_gone "Parametry przesyłów $page"
  wait_for "$MENU_HELP"
  wait_for "KASA / BANK"
done
keys Escape
wait_gone "KASA / BANK"
wait_for "═Parametry═"

leave_program
e2e_expect_end 0

after="$(sha256sum <"$file")"
[ "$before" = "$after" ] || e2e_fail "the parameter file changed although every screen was left with Esc"
echo "ok"
