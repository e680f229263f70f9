#!/usr/bin/env bash
# The documents of the goods from the goods register (Ctrl+U) in the program on the demo data
# folder: the report's screen opens over the list, prints to a file over the working month, and
# the list goes on afterwards.
# Usage: goods_documents_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_goods_list
keys C-u
wait_for "Dokumenty dla przedmiotów obrotu"
# F10 runs; the period as offered; the device "Plik" (third) and its name.
keys F10
wait_for "Daty od..do"
keys Enter Enter
wait_for "Urządzenie wyjściowe"
settled
choose_file_device "GDOKE2E.TXT"
wait_for "Lista przedmiotów obrotu"
report="$rep/GDOKE2E.TXT"
for _ in $(seq 50); do [ -s "$report" ] && break; sleep 0.2; done
[ -s "$report" ] || e2e_fail "no report file"
grep -a -q "Dokumenty dla przedmiot" "$report" || e2e_fail "no title: $(head -c 600 "$report")"
# The demo's invoice of goods T000001 to customer HURT1 is listed with its quantity.
grep -a -E -q '^T000001 +Fa +FV .* 1\.00000 .*HURT1' "$report" ||
  e2e_fail "no invoice line: $(head -c 1500 "$report")"
leave_goods_list
