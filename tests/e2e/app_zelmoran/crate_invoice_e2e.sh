#!/usr/bin/env bash
# Returnable crates on a sales invoice, on a fresh demo folder with the packaging updated
# automatically and the customers' packaging balances kept. A drink (T000001) is linked to a
# crate (the first packaging card of warehouse 1), 24 bottles a crate, in the packaging window
# of the goods list (Ctrl+F6, Tab, Ins). An invoice of 48 bottles to a customer then shows 2
# crates in the document's packaging window (Ctrl+F5); after the save an outside reader
# (python3-dbf) finds the packaging item of the invoice in POZYCJE. A second invoice to the
# customer takes the 2 crates back through the packaging window's own line (Ins, -2); after it
# the crate's stock is as it was, the crates settled the customer's balance row at the price
# they left at, so nothing is left of it in quantity or value, and the customer register opened
# for packaging balances shows no row of the crate in its pane.
# Usage: crate_invoice_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that sets the two parameters.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/crate_e2e_lib.sh"

link_and_invoice_48_bottles

# ---- A second invoice takes the 2 crates back -------------------------------------------
new_invoice_to_agro15 "4/${E2E_NOW_MY}"
settled
type_text "A000005"
keys Enter
wait_for "Naz. Zeszyt A5 5"
type_text "1"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
keys Enter
wait_for "% bon."
keys Enter
settled
# The packaging window of a document without packaging offers a line at once; the crate is
# picked in the packaging list its code opens, and -2 is a return of 2 on a sales document.
new_packaging_line "$crate"
wait_gone "[Wg skrótu]"
settled
type_text "-2"
keys Enter
keys C-w
wait_gone "Wprowadź dane opakowania"
wait_for "Opakowania zwrotne"
screen_line "$crate" | grep -qE "│ +-2\.000 │" || e2e_fail "the window does not show -2 crates: $(screen)"
keys Escape
wait_gone "Opakowania zwrotne"
save_invoice
wait_for "FV 4/${E2E_NOW_MY}"
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

# ---- What the save wrote ----------------------------------------------------------------
"$PY" - "$data" "$crate" <<'PY' || e2e_fail "the invoice's packaging is not as saved"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, crate = sys.argv[1], sys.argv[2]
def rows(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open(dbf.READ_ONLY)
    out = [r for r in t if not dbf.is_deleted(r)]
    return t, out
_, heads = rows('NAGLOWEK')
fa = sorted((r for r in heads if r.dokument.strip() == 'Fa'), key=lambda r: r.odnosnik)
inv, ret = fa[-2], fa[-1]
odn = inv.odnosnik
kontr = inv.kontrahent
_, items = rows('POZYCJE')
mine = [r for r in items if r.odnosnik == odn]
packs = [r for r in mine if r.material.strip() == crate and r.grupa == 'o']
bottles = [r for r in mine if r.material.strip() == 'T000001']
assert bottles and sum(r.ilosc for r in bottles if r.nr_poz.strip() != '0') == 48, \
    [(r.material, r.ilosc, r.nr_poz) for r in mine]
assert packs and sum(r.il_analit for r in packs) == 2, \
    [(r.material, r.il_analit, r.nr_poz, r.grupa) for r in mine]
_, balances = rows('KNT_OPAK')
held = [r for r in balances if r.kontrahent == kontr and r.opakowanie.strip() == crate
        and r.odnosnik.strip() == '' and not r.transakcja.strip()]
# kept in the stock's sign: the 2 crates that left the stock came back
ret_packs = [r for r in items if r.odnosnik == ret.odnosnik and r.material.strip() == crate]
assert ret_packs and sum(r.il_analit for r in ret_packs) == -2, [(r.material, r.il_analit) for r in ret_packs]
# the crates taken back settle the row they left on, at the lot price they left at: nothing is
# left of the customer's balance of the crate, in quantity or in value
shown = [(r.kontrahent, r.opakowanie, r.cena, r.cena_sp, r.ilosc) for r in balances]
assert sum(r.ilosc for r in held) == 0, shown
assert abs(sum(r.ilosc * r.cena for r in held)) < 0.005, shown
assert abs(sum(r.ilosc * r.cena_sp for r in held)) < 0.005, shown
assert not [r for r in held if r.ilosc != 0], shown
# the return's item carries the purchase price the crates left at
issued = sorted(round(r.cena, 2) for r in packs)
returned = sorted(round(r.cena, 2) for r in ret_packs)
assert issued == returned, (issued, returned)
print('ok')
PY
read -r _ crate_after < <(crate_of "$crate")
"$PY" -c "import sys; sys.exit(0 if abs(float('$crate_before') - float('$crate_after')) < 1e-6 else 1)" ||
  e2e_fail "the crate's stock went from $crate_before to $crate_after"

# ---- The customer register shows the balance --------------------------------------------
mkdir -p "$work/menu"
cat >"$work/menu/tk_rw.menu" <<'MENU'
"Salda opakowan"  SPF1_KONTR() .AND. KONTROPAKOW()
MENU
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_MENU_DIR="$work/menu"
wait_for "Salda opakowan"
keys Enter
wait_for "Kontrahenci wszyscy"
keys C-PgUp
type_text "AGRO15"
wait_for "Opakowanie    │ Mag │ Cena"
settled
# the balance came back to 0, so the pane has no row of the crate left
! on_screen "$crate" || e2e_fail "the pane still shows the crate: $(screen)"
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "Salda opakowan"
quit_main_menu
e2e_expect_end 0
echo "ok"
