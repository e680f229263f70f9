#!/usr/bin/env bash
# Batch printing from the main menu ("Wydruki", "Emisja dokumentów"): the form comes up with
# the default period and the invoice kind; "WYDRUKI" asks the copies and the device, and the
# batch goes to a report file. The demo folder holds no documents of the period, so the file
# says that no document meets the conditions; the program ends cleanly.
# Usage: batch_print_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "System VORNA - program ZELMORAN"
wait_for "$MAIN_MENU"
# "Wydruki" stands third from the end of the main menu.
keys End Up Up Up
keys Enter
wait_for "Emisja dokumentów"
keys Enter
wait_for "Wprowadzanie parametrów emisji"
wait_for "Symbol dokumentu: Fa"
wait_for "Numer dokumentu: Wszystkie"
for _ in 1 2 3 4 5 6; do keys Down; done
keys Enter
wait_for "Ilość egzemplarzy"
keys Enter
keys Enter
wait_for "Urządzenie wyjściowe"
keys Down
keys Down
keys Enter
wait_for "Nazwa pliku:"
type_text "emisja.txt"
keys Enter
wait_for "Wprowadzanie parametrów emisji"
keys Escape
wait_gone "Wprowadzanie parametrów emisji"
keys Escape
wait_gone "Emisja dokumentów"
leave_program
e2e_expect_end 0

out="$work/cwd/emisja.txt"
[ -f "$out" ] || e2e_fail "no report file $out"
/usr/bin/python3 - "$out" <<'PY' || e2e_fail "the report file does not say that no document was found"
import sys
text = open(sys.argv[1], 'rb').read().decode('cp852')
assert 'Brak dokumentów spełniających wybrane warunki !' in text, text
PY
echo "ok"
