#!/usr/bin/env bash
# The first line of a new invoice can always be mended, on a fresh demo folder. Enter on its
# empty goods code opens the goods list, which waits for the operator's choice: Esc leaves it
# with no goods taken and the line empty. A line of 1 x A000005 is then entered and deleted
# (Del): the empty line the invoice keeps takes the code typed next ("A000007", whatever column
# the cursor stood in), and its quantity. The invoice is abandoned.
# Usage: empty_line_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_invoice_to_discount_question
to_items
# Enter on the empty code: the list, waiting; Esc takes nothing.
keys Enter
wait_for "Lista przedmiotów obrotu"
settled
on_screen "Lista przedmiotów obrotu" || e2e_fail "the list did not wait for a choice"
keys Escape
wait_gone "Lista przedmiotów obrotu"
settled
screen_line "  1│" | grep -qE "  1│ +│ +0│" || e2e_fail "the list took goods: $(screen)"
on_screen "BRUTTO:                    │" || e2e_fail "the list took goods: $(screen)"
# A line entered, then deleted.
keys Escape
settled
add_line A000005 1 "BRUTTO:          237.64"
# Deleted, the cursor where the line's editing left it (right of the goods code).
keys DC
for ((n = 0; n < 50; n++)); do
  if on_screen "Czy skasować pozycję ?"; then keys T; fi
  on_screen "237.64" || break
  sleep 0.2
done
settled
! on_screen "237.64" || e2e_fail "the line was not deleted: $(screen)"
# The empty line takes the code typed, then its quantity.
add_line A000007 2
! on_screen "musi być wypełnione" || e2e_fail "the code was refused: $(screen)"
on_screen "Naz. Zeszyt A5 7" || e2e_fail "the empty line did not take the code: $(screen)"
! on_screen "BRUTTO:                    │" || e2e_fail "the line holds no value: $(screen)"
# Abandoned.
abandon_invoice
echo "the first line mended: OK"
