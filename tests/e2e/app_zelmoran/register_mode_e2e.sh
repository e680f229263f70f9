#!/usr/bin/env bash
# The stock-register mode of the system parameters screen, with two stations on one data
# folder. While another station has the program open, the change is refused (the stock table
# cannot be taken for exclusive use) and the old mode stays saved. Once the other station has
# left, the change rewrites the stock table: an outside reader (python3-dbf) finds the same
# quantity on hand of every goods item and warehouse, and the goods data of their cards; the next
# start shows the new mode, and the change back (two questions) keeps both too.
# Usage: register_mode_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

file="$(param_file 0001 1)"
[ "$("$memcheck" "$file" sp_ceny)" = ".F." ] || e2e_fail "the demo register is not kept with price history"
stock="$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)"
[ -n "$stock" ] || e2e_fail "no stock table"

REGISTER="Rejestr przedmiotów obrotu:"
WITHOUT="$REGISTER  Bez historii cen (analityczny)"
WITH="$REGISTER  Z historią cen (synt. i anal.)"

# The stock of the branch as an outside reader sees it: per goods code and warehouse the
# quantity on hand (the sum over its cards), one line each, sorted.
stock_quantities() {
  /usr/bin/python3 - "$stock" <<'PY'
import collections, sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
q = collections.Counter()
for r in t:
    if not dbf.is_deleted(r) and r.filt == '11':
        q[(r.material.strip(), r.magazyn)] += r.ilosc or 0
t.close()
for (m, w), n in sorted(q.items()):
    print(f"{m} {w} {n:.3f}")
PY
}
stock_before="$(stock_quantities)" || e2e_fail "python3-dbf cannot read $stock"
[ -n "$stock_before" ] || e2e_fail "the demo stock table has no cards"

# The goods data the cards of each goods code and warehouse carry beyond what the rewrite
# changes (barcode, PLU, fiscal name, GTU mark, recipe kind, minimum price, supplier), one line
# per distinct value, sorted: a rewrite that drops them from the cards it makes shows here.
card_data() {
  /usr/bin/python3 - "$stock" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
seen = set()
for r in t:
    if not dbf.is_deleted(r) and r.filt == '11':
        seen.add((r.material.strip(), r.magazyn, r.kodpaskowy.strip(), r.plu.strip(),
                  r.nazwa_fis.strip(), r.oz_tow_gtu.strip(), r.typ_rec or 0, r.csp_min or 0,
                  r.dostawca1.strip()))
t.close()
for row in sorted(seen):
    print("|".join(str(v) for v in row))
PY
}
cards_before="$(card_data)" || e2e_fail "python3-dbf cannot read $stock"
grep -q '|5900000000015|' <<<"$cards_before" || e2e_fail "the demo cards carry no barcode"

# Opens the system parameters screen on the current station, switches the register mode and
# leaves with Ctrl+W: the question of the change comes up.
switch_mode() {
  open_params_menu
  run_params_entry 1
  wait_for "$1"
  keys Space
  wait_for "$2"
  keys C-w
}

# Station a works in the main menu; station b tries the change and is refused.
S=a
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
S=b
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_STATION=8
switch_mode "$WITH" "$WITHOUT"
wait_for "Czy dokonać zmiany parametru ?"
keys Left
keys Enter
wait_for "Nie można otworzyć zbioru danych !"
wait_for "STAN_MAG"
keys Enter
wait_for "═Parametry═"
[ "$("$memcheck" "$file" sp_ceny)" = ".F." ] || e2e_fail "the mode changed although the table was in use"
see_on_screen 1 "$WITH"

# Station a leaves; now the change goes through.
S=a
leave_program
e2e_expect_end 0
S=b
switch_mode "$WITH" "$WITHOUT"
wait_for "Czy dokonać zmiany parametru ?"
keys Left
keys Enter
wait_gone "Czy dokonać zmiany parametru ?"
wait_for "═Parametry═"
[ "$("$memcheck" "$file" sp_ceny)" = ".T." ] || e2e_fail "the new mode was not saved"
leave_program
e2e_expect_end 0
stock_after="$(stock_quantities)" || e2e_fail "python3-dbf cannot read the rewritten $stock"
[ "$stock_after" = "$stock_before" ] ||
  e2e_fail "the stock changed in the rewrite: $(diff <(echo "$stock_before") <(echo "$stock_after") | head)"
cards_after="$(card_data)" || e2e_fail "python3-dbf cannot read the rewritten $stock"
[ "$cards_after" = "$cards_before" ] ||
  e2e_fail "the cards lost their data in the rewrite: $(diff <(echo "$cards_before") <(echo "$cards_after") | head)"

# The next start shows the new mode; the change back asks twice and rewrites again.
S=b
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_STATION=8
switch_mode "$WITHOUT" "$WITH"
wait_for "Czy zmienić wartość parametru ?"
keys Left
keys Enter
wait_for "Czy jesteś pewien ?"
keys Left
keys Enter
wait_gone "Czy jesteś pewien ?"
wait_for "═Parametry═"
leave_program
e2e_expect_end 0
[ "$("$memcheck" "$file" sp_ceny)" = ".F." ] || e2e_fail "the change back was not saved"
stock_back="$(stock_quantities)" || e2e_fail "python3-dbf cannot read $stock after the change back"
[ "$stock_back" = "$stock_before" ] ||
  e2e_fail "the stock changed in the rewrite back: $(diff <(echo "$stock_before") <(echo "$stock_back") | head)"
cards_back="$(card_data)" || e2e_fail "python3-dbf cannot read $stock after the change back"
[ "$cards_back" = "$cards_before" ] ||
  e2e_fail "the cards lost their data in the rewrite back: $(diff <(echo "$cards_before") <(echo "$cards_back") | head)"
echo "ok"
