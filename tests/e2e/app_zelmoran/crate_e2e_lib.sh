# Shared steps of the crate scripts (sourced after e2e_lib.sh and e2e_setup): the parameters the
# crates need (packaging updated automatically, the customers' balances kept unless
# ZEL_E2E_CRATE_BALANCES is .F.), the crate (the
# first packaging card of warehouse 1) and its stock, a new invoice to AGRO15, and the run that
# links T000001 to the crate, 24 bottles a crate, and invoices 48 bottles with their 2 crates.

data="$cfg/P0001"
PY=/usr/bin/python3
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
file="$(param_file 0001 1)"
"$fixture" "$cfg" 0001 1 param "$file" sp_opak_zw 2 || e2e_fail "sp_opak_zw not set"
balances="${ZEL_E2E_CRATE_BALANCES:-.T.}"
"$fixture" "$cfg" 0001 1 param "$file" sp_kntopak "$balances" || e2e_fail "sp_kntopak not set"

# The crate: the first packaging card of warehouse 1, and its stock.
crate_of() {
  "$PY" - "$data" "${1:-}" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
cards = sorted((r.material.strip(), r.ilosc) for r in t
               if not dbf.is_deleted(r) and r.filt == '11' and r.grupa == 'o'
               and r.magazyn == 1 and r.przeds == '0001' and r.zaklad == '1')
want = sys.argv[2]
for code, qty in cards:
    if not want or code == want:
        print(code, qty)
        break
PY
}
read -r crate crate_before < <(crate_of) || e2e_fail "no packaging card in warehouse 1"
[ -n "$crate" ] || e2e_fail "no packaging card in warehouse 1"

# A new invoice to AGRO15 from the register (its number $1), its header as proposed without a
# header discount; ends in the item list.
new_invoice_to_agro15() {
  new_invoice_from_register "$1"
  keys N
  wait_for "Podpowiedź ceny z narzutem ?"
  keys Enter
  wait_for "Struktura stawkowa"
}

# In a sales document's item list: 48 bottles of T000001, their 2 crates following them.
bottles_with_their_crates() {
  type_text "T000001"
  keys Enter
  wait_for "Naz. Sok jabłkowy 1"
  type_text "48"
  sleep 0.4  # a digit typed in the item list waits for a scanner burst
  keys Enter
  # The crates follow the bottles: the update's window says what it took.
  wait_for "Zdjęta ilość w ostatniej operacji: 2.00000"
  keys Enter
  wait_gone "w ostatniej operacji"
  keys Enter
  wait_for "% bon."
  keys Enter
  settled
}

# A save's change window while it reads its amount: the amount due added to change.txt of the
# run, then confirmed with nothing handed over (the window stays on the screen until the
# printout is done). A save answer: SAVE_ANSWERS+=("Wydawanie reszty|@take_change").
take_change() {
  if on_screen "Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja"; then
    settled
    screen_line "Do zapłaty:" >>"$work/change.txt"
    keys C-w
  fi
  sleep 0.3
}

# The crate linked to T000001 in the goods list, then the invoice FV 3 of 48 bottles to AGRO15
# with the 2 crates that follow them, saved; the program stays in the document register.
link_and_invoice_48_bottles() {
  e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
  link_goods_packaging T000001 "$crate" 24

  # The invoice of 48 bottles.
  keys Home Down Down
  keys Enter
  wait_for "Przegląd i edycja dokumentów"
  keys Enter
  wait_for "Ins-Dodanie dokumentu" 30
  new_invoice_to_agro15 "3/${E2E_NOW_MY}"
  settled
  bottles_with_their_crates
  # The document's packaging window shows the 2 crates.
  keys C-F5
  wait_for "Opakowania zwrotne"
  wait_for "$crate"
  screen_line "$crate" | grep -qE "│ +2\.000 │" || e2e_fail "the window does not show 2 crates: $(screen)"
  keys Escape
  wait_gone "Opakowania zwrotne"
  save_invoice
  wait_for "FV 3/${E2E_NOW_MY}"
}
