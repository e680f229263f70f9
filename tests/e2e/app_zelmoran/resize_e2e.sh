#!/usr/bin/env bash
# The terminal changes its size while the main menu waits for a key: the screen is drawn again
# at once (no key pressed). On a bigger terminal the 25 x 80 screen is centred; on a smaller one
# the top rows are shown and the key-help line stays on the last row. The main window names the
# enterprise, branch and operator in use.
# Usage: resize_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

resize() { e2e_tmux resize-window -t "=$S:" -x "$1" -y "$2"; }
# wait_line N TEXT: until line N (1-based) of the pane holds the text.
wait_line() {
  for ((i = 0; i < 200; i++)); do
    if screen | sed -n "$1p" | grep -qF -- "$2"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "line $1 does not hold: $2"
}

e2e_start ZEL_OPERATOR=Magazynier ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
wait_line 24 " Przedsiębiorstwo: 0001 Hurtownia Demo  Zakład: 1 Centrala  Operator: Magazynier"
wait_line 25 "$MENU_HELP"

# Bigger: centred (3 rows and 10 columns of margin), without a key.
resize 100 31
wait_line 4 "System VORNA - program ZELMORAN"
wait_line 28 "$MENU_HELP"
screen | sed -n 5p | grep -q '^          ░' || e2e_fail "not centred: $(screen | sed -n 5p)"

# Smaller: the top rows, and the key help on the last row.
resize 80 20
wait_line 1 "System VORNA - program ZELMORAN"
wait_line 20 "$MENU_HELP"
wait_for "$MAIN_MENU"

# Back to 25 x 80: the menu still works.
resize 80 25
wait_line 25 "$MENU_HELP"
quit_main_menu
e2e_expect_end 0
