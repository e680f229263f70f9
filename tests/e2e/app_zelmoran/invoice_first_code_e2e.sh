#!/usr/bin/env bash
# The first code of a new invoice typed as an operator types it: the header's last question
# ("Podpowiedź ceny z narzutem ?") answered with Enter and the code T000001 typed at once, its
# first letter going out with the Enter, ahead of the item screen, the rest a key at a time. The
# item screen keeps the whole code: its first line is T000001, not "000001". Then the quantity
# 2 and the invoice saved: an outside reader (python3-dbf) finds the invoice's one item,
# T000001 for 2.
# Usage: invoice_first_code_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_invoice_to_discount_question
keys Enter
wait_for "Podpowiedź ceny z narzutem ?"
settled
# The Enter and the code's first letter in one send, as quickly as a typist's two keys.
e2e_tmux send-keys -t "=$S:" Enter T
for c in 0 0 0 0 0 1; do type_text "$c"; done
wait_for "Struktura stawkowa"
settled
[[ "$(screen_line "│  1│")" == *"│ T000001 "* ]] ||
  e2e_fail "the first line does not hold the code typed: $(screen_line "│  1│")"
keys Enter
wait_for "Naz. Sok jabłkowy 1"
type_text 2
sleep 0.4 # a digit typed in the item list waits for a scanner burst
keys Enter
settled
keys Enter
wait_for "% bon."
keys Enter
settled
save_invoice
wait_for "FV 3/${E2E_NOW_MY}"
keys Escape
register_left_to "$MAIN_MENU"
wait_gone "Ins-Dodanie dokumentu"
wait_for "Przegląd i edycja dokumentów" # the submenu "Wprowadzanie" shown again
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0

outside_reader "$data" <<'PY' || e2e_fail "the invoice does not hold the code typed"
import sys
from dbf_tables import live_rows
data = sys.argv[1]
heads = [h for h in live_rows(data, 'NAGLOWEK') if h.nr_dowodu.strip().startswith('FV 3/')]
assert len(heads) == 1, [h.nr_dowodu for h in heads]
items = [(i.material.strip(), i.ilosc) for i in live_rows(data, 'POZYCJE')
         if i.odnosnik == heads[0].odnosnik and i.material.strip()]
assert items == [('T000001', 2)], items
PY
echo "ok"
