#!/usr/bin/env bash
# Empty crates taken back on a return correction beyond those bound to the returned goods, on a
# fresh demo folder with the packaging updated automatically and the customers' packaging
# balances kept. A drink (T000001) is linked to a crate (the first packaging card of warehouse
# 1), 24 bottles a crate; an invoice of 48 bottles to a customer takes 2 crates. A return
# correction of it gives back 24 bottles, and the crate bound to them follows (1 crate). The
# customer brings 2 empty crates more:
# - while "Edycja opakowań powiązanych" is off, the bound crate line of the correction's
#   packaging window (Ctrl+F5, Enter) is refused, and the message names that setting and its
#   screen ("Parametry dokumentów 2"); the correction is abandoned;
# - with the setting on, the same line is edited to 3 crates and the correction saved.
# An outside reader (python3-dbf) then finds the correction's packaging item of the 3 crates,
# the crate's stock higher by 3 than after the invoice, and the customer's balance of the crate
# at +1 (2 taken, 3 brought back).
# Usage: crate_correction_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that sets the parameters.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/crate_e2e_lib.sh"

# From the main menu: the document register put on the invoice (its items' pane shows the 48
# bottles).
to_the_invoice() {
  local i
  open_document_register
  keys C-PgUp
  settled
  for ((i = 0; i < 12; i++)); do
    screen | grep -qE "T000001 +│ +1 │ +[0-9.]+ │ +48\.00000" && return 0
    keys Down
    settled
  done
  e2e_fail "the invoice is not in the register: $(screen)"
}

# The register's end menu of the sales document: its "ANULOWANIE DANYCH" chosen.
abandon_document() {
  local i
  for ((i = 0; i < 3; i++)); do
    on_screen "ANULOWANIE DANYCH" && break
    keys Escape
    sleep 0.7
  done
  wait_for "ANULOWANIE DANYCH"
  keys End
  keys Enter
}

# In the register standing on the invoice: its return correction giving back 24 bottles, the
# crate bound to them following; ends in the item editor.
correction_of_24() {
  keys IC
  wait_for "Czy dodać nowy dokument ?"
  keys T
  wait_for "Korekta sp. - zwrot od odbiorcy"
  keys Down Down Down Down
  keys Enter
  wait_for "Korekta - zwrot od odbiorcy"
  wait_for "Kontrahent: AGRO15"
  local want
  for want in "Dokument Fk" "Faktura korygująca" "FK      1/${E2E_NOW_MY}" \
    "Wpisać podp. bonif. indywidualnej ?" "Podpowiedź ceny z narzutem ?"; do
    keys Enter
    wait_for "$want"
  done
  invoice_line_pick
  pick_invoice_line T000001
  wait_for "Naz. Sok jabłkowy 1"
  type_text "24"
  sleep 0.4 # a digit typed in the item list waits for a scanner burst
  keys Enter
  # The bound crate follows the bottles back.
  wait_for "Dodana ilość:  w ostatniej operacji: 1.00000"
  keys Enter
  wait_gone "w ostatniej operacji"
  keys Enter
  wait_for "% bon."
  keys Enter
  settled
  keys C-F5
  wait_for "Opakowania zwrotne"
  wait_for "$crate"
  screen_line "$crate" | grep -qE "│ +1\.000 │" || e2e_fail "the correction does not show 1 crate: $(screen)"
}

link_and_invoice_48_bottles
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
read -r _ crate_after_invoice < <(crate_of "$crate")

# ---- The setting off: the bound crate line is refused, the message names the setting ------
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
to_the_invoice
correction_of_24
keys Enter
wait_for "Nie można go edytować !"
on_screen 'Włącz "Edycja opakowań powiązanych" (Parametry dokumentów 2)' ||
  e2e_fail "the refusal does not name the setting: $(screen)"
keys Enter
wait_gone "Nie można go edytować !"
keys Escape
wait_gone "Opakowania zwrotne"
abandon_document
wait_for "Ins-Dodanie dokumentu"
settled
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

# ---- The setting on: the bound crate line takes the 2 extra crates -------------------------
"$fixture" "$cfg" 0001 1 param "$file" sp_edoppow .T. || e2e_fail "sp_edoppow not set"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
to_the_invoice
correction_of_24
keys Enter
wait_for "Wprowadź dane opakowania"
! on_screen "Nie można go edytować !" || e2e_fail "the bound crate line was refused: $(screen)"
type_text "3"
sleep 0.4 # a digit typed waits for a scanner burst
keys C-w
wait_gone "Wprowadź dane opakowania"
wait_for "Opakowania zwrotne"
screen_line "$crate" | grep -qE "│ +3\.000 │" || e2e_fail "the window does not show 3 crates: $(screen)"
keys Escape
wait_gone "Opakowania zwrotne"
save_invoice
wait_for "FK 1/${E2E_NOW_MY}"
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

# ---- What the save wrote ----------------------------------------------------------------
"$PY" - "$data" "$crate" <<'PY' || e2e_fail "the correction's crates are not as saved"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, crate = sys.argv[1], sys.argv[2]
def rows(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r)]
heads = rows('NAGLOWEK')
fk = [r for r in heads if r.dokument.strip() == 'Fk']
assert len(fk) == 1, len(fk)
items = rows('POZYCJE')
packs = [r for r in items if r.odnosnik == fk[0].odnosnik and r.material.strip() == crate]
# a packaging item keeps the sale's sign: 3 crates back are -3
assert packs and sum(r.il_analit for r in packs) == -3, [(r.il_analit, r.nr_poz) for r in packs]
bottles = [r for r in items if r.odnosnik == fk[0].odnosnik and r.material.strip() == 'T000001'
           and r.nr_poz.strip() != '0']
assert bottles and sum(r.ilosc for r in bottles) == 24, [(r.ilosc, r.nr_poz) for r in bottles]
held = [r for r in rows('KNT_OPAK') if r.kontrahent == fk[0].kontrahent and
        r.opakowanie.strip() == crate and r.odnosnik.strip() == '' and not r.transakcja.strip()]
# 2 crates taken on the invoice, 3 brought back
assert sum(r.ilosc for r in held) == 1, [(r.cena, r.cena_sp, r.ilosc) for r in held]
print('ok')
PY
read -r _ crate_after < <(crate_of "$crate")
"$PY" -c "import sys; sys.exit(0 if abs(float('$crate_after') - float('$crate_after_invoice') - 3) < 1e-6 else 1)" ||
  e2e_fail "the crate's stock went from $crate_after_invoice to $crate_after"
echo "ok"
