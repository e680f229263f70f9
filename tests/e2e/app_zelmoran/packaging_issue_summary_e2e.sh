#!/usr/bin/env bash
# The summary of the linked cartons and foils issued in a period, on a fresh demo folder: the
# menu entry asks the period (one document date taken as offered), sums the issue notes of the
# kinds the parameter lists and prints the table of pieces and kilograms to a report file, with
# its four groups of columns, its carton and foil rows and the period in them.
# Usage: packaging_issue_summary_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

mkdir -p "$work/menu"
cat >"$work/menu/tk_rw.menu" <<'MENU'
"Podsumowanie rozchodu opakowan`" T_PODSOPAK()
MENU
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_MENU_DIR="$work/menu"
wait_for "Podsumowanie rozchodu opakowań"
keys Enter
wait_for "Podaj okres"
keys Enter
wait_for "Data dok."
keys Enter
wait_for "Plik"
choose_file_device "pods.txt"
wait_for "Podsumowanie rozchodu opakowań"
settled
quit_main_menu
e2e_expect_end 0

report="$(find "$rep" -iname '*pods.txt' | head -n 1)"
[ -n "$report" ] || e2e_fail "no summary printout: $(ls "$rep")"
/usr/bin/python3 - "$report" <<'PY' || e2e_fail "the summary is not as printed: $(iconv -f cp852 -t utf-8 "$report")"
import sys
text = open(sys.argv[1], 'rb').read().decode('cp852')
lines = text.splitlines()
assert any('Podsumowanie rozchodu opakowań w zadanym okresie' in l for l in lines), text
assert any('Kraj' in l and 'Eksport' in l and 'Unia' in l and 'Suma' in l for l in lines), text
carton = [l for l in lines if ' karton ' in l and ' od ' in l]
foil = [l for l in lines if ' folia ' in l and ' do ' in l]
assert len(carton) == 1 and len(foil) == 1, text
assert carton[0].count('0.00') == 8, carton[0]
print('ok')
PY
echo ok
