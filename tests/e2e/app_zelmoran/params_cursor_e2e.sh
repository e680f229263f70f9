#!/usr/bin/env bash
# The terminal's cursor stands on the field a parameter screen highlights, on a fresh demo
# folder: "Parametry ogólne 2" opens on its first field (an option field, highlighted) and the
# cursor is at that field's value, not where the drawing of the last field left it; Down moves
# both to the second field; Up from the first field goes round to the last one (a number) and
# the cursor goes with it. A terminal that cannot hide its cursor shows it there, so a key
# typed goes to the field the cursor shows. Esc leaves the screen with nothing changed.
# Usage: params_cursor_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

file="$(param_file 0001 1)"
[ -n "$file" ] || e2e_fail "no parameter file of 0001/1"
before="$(sha256sum <"$file")"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "System VORNA - program ZELMORAN"
open_params_menu
run_params_entry 9
wait_for "Rozliczanie opakowań z kontrahentami:"
settled
cursor_on "Rozliczanie opakowań z kontrahentami:"
keys Down
settled
cursor_on "Kontrola sprzedaży poniżej cen zakupu:"
keys Up
settled
cursor_on "Rozliczanie opakowań z kontrahentami:"
keys Up
settled
cursor_on "Szerokość kolumny \"Nr dokumentu\" w przeglądarkach:"
keys Escape
wait_gone "Rozliczanie opakowań z kontrahentami:"
wait_for "═Parametry═"
leave_program
e2e_expect_end 0
[ "$(sha256sum <"$file")" = "$before" ] || e2e_fail "Esc changed the parameter file"
echo "ok"
