#!/usr/bin/env bash
# The document register's JPK data of a saved invoice (Ctrl+T) on a fresh demo folder: the
# margin procedure for used goods chosen and 500 typed as its gross amount, saved; the screen
# opened again shows the document's 500.00, and leaving it without saving keeps it. An outside
# reader (python3-dbf) finds the invoice's header with the procedure, the amount and the
# procedure mark "MR_UZ|" that its e-invoice states.
# Usage: document_register_jpk_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

# Ctrl+T on the invoice under the cursor, past the question when the station asks it.
jpk_screen() {
  keys C-t
  wait_for_any 20 "Chcesz wprowadzić dane dla JPK?" "Parametry dodatkowe dokumentu dla JPK/KSeF"
  if on_screen "Chcesz wprowadzić dane dla JPK?"; then keys T; fi
  wait_for "Parametry dodatkowe dokumentu dla JPK/KSeF"
  settled
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
wait_for "FV 1/${E2E_PREV_MY}"
settled

jpk_screen
keys Down Space # the margin: used goods
settled
keys Down
type_text "500"
keys C-w
wait_for_any 20 "Chcesz zapamiętać zmiany?" "Ins-Dodanie dokumentu,Enter/F4-Edycja"
if on_screen "Chcesz zapamiętać zmiany?"; then keys T; fi
wait_gone "Parametry dodatkowe dokumentu dla JPK/KSeF"

# Opened again: the document's own amount.
jpk_screen
wait_for "500.00"
keys Escape
wait_for_any 20 "Chcesz wyjść bez zapamiętania zmian?" "Ins-Dodanie dokumentu,Enter/F4-Edycja"
if on_screen "Chcesz wyjść bez zapamiętania zmian?"; then keys T; fi
wait_gone "Parametry dodatkowe dokumentu dla JPK/KSeF"

keys Escape
register_left_to "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

folder="$(dirname "$(find "$cfg" -ipath '*/P0001/NAGLOWEK.dbf' | head -n 1)")"
/usr/bin/python3 - "$folder" <<'PY' || e2e_fail "the invoice's header does not hold the margin procedure, its amount and its mark"
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
path = [p for p in glob.glob(os.path.join(sys.argv[1], '*'))
        if os.path.basename(p).lower() == 'naglowek.dbf'][0]
t = dbf.Table(path, codepage='cp852')
t.open(dbf.READ_ONLY)
invoices = sorted((r.data_dok, r) for r in t if not dbf.is_deleted(r) and r.dokument == 'Fa ')
first = invoices[0][1]
assert int(first.marza) == 1, first.marza
assert float(first.vat_marza) == 500.0, first.vat_marza
assert 'MR_UZ|' in first.oz_sw_mpp, first.oz_sw_mpp
# The other invoice is untouched.
assert all(int(r.marza) == 0 and float(r.vat_marza) == 0 for _, r in invoices[1:]), invoices
PY
echo "ok"
