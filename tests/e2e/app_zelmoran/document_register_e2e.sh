#!/usr/bin/env bash
# The document register from the main menu ("Wprowadzanie", "Przegląd i edycja dokumentów") on
# a fresh demo folder: it lists the invoice stored there with its items below, the items window
# takes the keys on Tab, Enter hands the invoice to the sales editor and Ctrl+F6 to the batch
# print on a report file, and the program ends with exit code 0 and nothing on its error
# output.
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

# Enter opens the invoice in the sales editor (which says so while it is not available).
keys Enter
if screen | grep -qF "Czy dokonać edycji dokumentu ?"; then keys T; fi
wait_for "Edycja dokumentów sprzedaży nie jest jeszcze dostępna."
keys Escape
wait_gone "Edycja dokumentów sprzedaży nie jest jeszcze dostępna."
wait_for "FV 1/E2E"

# Ctrl+F6: the copies, a report file as the device, then the batch print (it tells when it
# cannot print yet); the register stays on the invoice.
keys C-F6
wait_for "Liczba egzemplarzy w formacie pierwszym"
keys Enter
keys Enter
wait_for " Plik "
keys Down Down
keys Enter
wait_for "Nazwa pliku:"
type_text "wydruk.txt"
keys Enter
wait_for "Wydruk nie został wykonany:"
keys Escape
wait_gone "Wydruk nie został wykonany:"
wait_for "E2E-TOWAR-1"
keys Escape
if screen | grep -qF "Czy kontynuować przegląd ?"; then keys N; fi
wait_gone "FV 1/E2E"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
echo "ok"
