#!/usr/bin/env bash
# The document register from the main menu ("Wprowadzanie", "Przegląd i edycja dokumentów") on
# a fresh demo folder: it lists the invoice stored there with its items below, the items window
# takes the keys on Tab, Enter hands the invoice to the sales editor and Ctrl+F6 to the batch
# print on a report file, and the program ends with exit code 0 and nothing on its error
# output.
# The demo folder's invoices were written by the sales save when the folder was made.
# Usage: document_register_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"


e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home Down Down
keys Enter
wait_for "Przegląd i edycja dokumentów"
keys Enter
wait_for "Przegląd i edycja dokumentów" 30
wait_for "FV 1/${E2E_PREV_MY}"
wait_for "FV 2/${E2E_NOW_MY}"
wait_for "HURT1"
wait_for "T000001"
wait_for "A000005"
wait_for "Ins-Dodanie dokumentu,Enter/F4-Edycja"
keys Tab
wait_for "Tab/Esc/Crl+W-Przełącz"
keys Tab
wait_gone "Tab/Esc/Crl+W-Przełącz"

# Enter opens the invoice in the sales editor at its header; Esc and "Tak" give the editing up
# and the register is back on the invoice.
keys Enter
if on_screen "Czy dokonać edycji dokumentu ?"; then keys T; fi
wait_for "Kontrahent: HURT1"
wait_for "F2-Kontr/dok,F3/F4-Kontr,Enter-Potwierdzenie"
keys Escape
wait_for "Czy anulować dane ?"
keys T
wait_gone "Kontrahent: HURT1"
wait_for "Ins-Dodanie dokumentu,Enter/F4-Edycja"
wait_for "FV 1/${E2E_PREV_MY}"

# Ctrl+F6: the copies, a report file as the device, then the batch print of the invoice; the
# register stays on it.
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
wait_for "Ins-Dodanie dokumentu,Enter/F4-Edycja"
wait_for "T000001"
# The print's progress window drops a key typed while it runs: Esc is given again until the
# register closes.
for _ in 1 2 3 4 5; do
  keys Escape
  sleep 1
  if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
  on_screen "FV 1/${E2E_PREV_MY}" || break
done
wait_gone "FV 1/${E2E_PREV_MY}"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

# The printout holds the invoice's number, its customer, its lines and its gross total, within
# the form's 80 columns.
out="$rep/wydruk.txt"
[ -f "$out" ] || e2e_fail "no printout $out"
/usr/bin/python3 - "$out" <<'PY' || e2e_fail "the printout does not hold the invoice"
import sys
import os
NOW_MY, PREV_MY = os.environ['E2E_NOW_MY'], os.environ['E2E_PREV_MY']
text = open(sys.argv[1], 'rb').read().decode('cp852')
# The number is printed without its blanks.
assert 'FV1/' + PREV_MY in text.replace(' ', ''), text
for want in ('Hurt Sp. z o.o.', 'Sok jabłkowy', 'Kakao naturalne', 'Zeszyt A5'):
    assert want in text, (want, text)
assert 'Dozapłaty:1320.41' in text.replace(' ', ''), text
# The form's frame is 80 columns wide and the item table stays within it.
for line in text.split('\r\n'):
    visible = ''.join(c for c in line if c >= ' ')
    assert len(visible) <= 80, (len(visible), line)
assert '│  1 │' in text, text
PY
echo "ok"
