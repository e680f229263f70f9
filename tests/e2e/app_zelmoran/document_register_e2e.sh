#!/usr/bin/env bash
# The document register from the main menu ("Wprowadzanie", "Przegląd i edycja dokumentów") on
# a fresh demo folder: it lists the invoice stored there with its items below, the items window
# takes the keys on Tab, and the program ends with exit code 0 and nothing on its error output.
# Until the demo folder holds documents saved by the sales editor, one invoice is added to its
# tables first by e2e_register_document (through the program's table layer, so the indexes
# follow).
# Usage: document_register_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_register_document>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$1" "$2" "$3"

"$4" "$cfg" 0001 1 || e2e_fail "the invoice could not be added to the demo folder"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home Down Down
keys Enter
wait_for "Przegląd i edycja dokumentów"
keys Enter
wait_for "Przegląd i edycja dokumentów" 30
wait_for "FV 1/E2E"
wait_for "E2E-KLIENT"
wait_for "E2E-TOWAR-1"
wait_for "E2E-TOWAR-2"
wait_for "Ins-Dodanie dokumentu,Enter/F4-Edycja"
keys Tab
wait_for "Tab/Esc/Crl+W-Przełącz"
keys Tab
wait_gone "Tab/Esc/Crl+W-Przełącz"
keys Escape
if screen | grep -qF "Czy kontynuować przegląd ?"; then keys N; fi
wait_gone "FV 1/E2E"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
echo "ok"
