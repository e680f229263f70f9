#!/usr/bin/env bash
# A purchase receipt (PZ) printed to a device file as it is saved: one copy of its first print
# format (the demo's warehouse format for purchases), the device "Plik" and a file name. The
# file then holds the kind's name and the document's number, its goods and their value, and the
# document is stored once (python3-dbf).
# Usage: warehouse_print_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

# The copies window: one copy, confirmed; the device "Plik" and the file name.
SAVE_ANSWERS=("Urządzenie wyjściowe|Down Down Enter|!" "Wydruk do pliku|PZ1.TXT Enter|!"
  "${SAVE_ANSWERS[@]}")
SAVE_ANSWERS=("${SAVE_ANSWERS[@]/Liczba egzemplarzy|Escape|!/Liczba egzemplarzy|Enter|!}")

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_purchase "FZ 78/2026"
item A000005 10.00 4
keys C-w
finish_save
close_and_leave

out="$rep/PZ1.TXT"
[ -s "$out" ] || e2e_fail "no device file $out"
text="$(iconv -f cp852 -t utf-8 "$out")"
# The receipt prints in the warehouse format the demo holds for purchases: under its kind's
# name, never as a sales invoice.
for want in "Przyjęcie zewnętrzne nr PZ 1/${E2E_NOW_MY}" "Zeszyt A5 5" "40.00" "Kontrahent:"; do
  [[ $text == *"$want"* ]] || e2e_fail "the printout lacks \"$want\": $text"
done
[[ $text != *"FAKTURA"* && $text != *"Sprzedawca"* ]] || e2e_fail "the receipt printed as an invoice: $text"
"$PY" - "$data" <<'PY' || e2e_fail "the purchase is not stored once"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
heads = [r for r in t if not dbf.is_deleted(r) and r.dokument.strip() == 'Pz' and
         r.nr_obcego.strip() == 'FZ 78/2026']
assert len(heads) == 1, len(heads)
PY
echo "ok"
