#!/usr/bin/env bash
# The goods list in the program on the demo data folder: the goods register opens from the main
# menu and a typed search finds a goods item; then, from a menu of this test whose entry shows
# what a report column's goods picker returns, the goods chosen in the picker come back to
# their caller. The code shown is checked against the stock table read by python3-dbf.
# Usage: goods_list_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

stock="$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)"
[ -n "$stock" ] || e2e_fail "no stock table"

# The goods register from the main menu ("Kartoteki", the third entry from the end).
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_goods_list
wait_for "Wg skrótu"
settled
# The title bar stands on the window's frame, which stays whole around it.
top="$(screen | head -n 1)"
[[ $top == "╔═"*"═Lista przedmiotów obrotu═"*"═╗" ]] || e2e_fail "the title bar breaks the frame: $top"
# A typed search: the first finished product (codes "W...") becomes current; the pane shows it.
type_text "W"
wait_for "Skrót: W0"
code="$(screen_line "Skrót: W0" | sed -e 's/.*Skrót: \(W[0-9]*\).*/\1/')"
[ -n "$code" ] || e2e_fail "no goods code in the pane"
# Leaving the register asks first at the demo's question level; the answer no leaves.
leave_goods_list

# The first finished product by code, as an outside reader sees the table.
first_w="$(/usr/bin/python3 - "$stock" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
codes = sorted(r.material.strip() for r in t
               if not dbf.is_deleted(r) and r.filt == '11' and r.przeds == '0001'
               and r.zaklad == '1' and r.material.startswith('W'))
t.close()
print(codes[0] if codes else '')
PY
)" || e2e_fail "python3-dbf cannot read $stock"
[ "$code" = "$first_w" ] || e2e_fail "the search found $code, the first W code is $first_w"

# The picker returns the chosen goods to its caller: a menu entry shows what the report
# columns' picker gives back.
mkdir -p "$work/menu"
cat >"$work/menu/tk_rw.menu" <<'MENU'
"Wybierz towar"  KOM3( "Wybrany towar: " + DAJ_VIEW_MAT( "", 1 ), 0, 0, 0 )
MENU
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_MENU_DIR="$work/menu"
wait_for "Wybierz towar"
keys Enter
wait_for "Lista przedmiotów obrotu"
type_text "W"
wait_for "Skrót: $code"
keys Enter
wait_for "Wybrany towar: $code"
keys Enter
wait_gone "Wybrany towar:"
wait_for "Wybierz towar"
quit_main_menu
e2e_expect_end 0

# ---- An additional-data value of a goods item (Ctrl+F2 in the goods register) ---------------
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
"$fixture" "$cfg" 0001 1 definition "Kolor" 20 || e2e_fail "the definition was not written"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_goods_list
type_text "W"
wait_for "Skrót: $code"
keys C-F2
wait_for "dane dodatkowe"
wait_for "Kolor"
keys Enter
type_text "Zielony"
keys Enter
wait_for "Chcesz zapisać dane ?"
keys Enter
wait_for "Dane dodatkowe zostały zapisane !"
keys Enter
wait_gone "Dane dodatkowe zostały zapisane !"
wait_for "Lista przedmiotów obrotu"
leave_goods_list

materdod="$(find "$cfg" -ipath '*/P0001/MATERDOD.dbf' | head -n 1)"
[ -n "$materdod" ] || e2e_fail "no MATERDOD table"
/usr/bin/python3 - "$stock" "$materdod" "$code" <<'PY' || e2e_fail "MATERDOD does not hold the value"
import sys, dbf
stock, materdod, code = sys.argv[1:]
s = dbf.Table(stock, codepage='cp852')
s.open(dbf.READ_ONLY)
ids = {r.id_mater.strip() for r in s if not dbf.is_deleted(r) and r.filt == '11'
       and r.przeds == '0001' and r.zaklad == '1' and r.material.strip() == code}
s.close()
m = dbf.Table(materdod, codepage='cp852')
m.open(dbf.READ_ONLY)
rows = [r for r in m if not dbf.is_deleted(r) and r.wartosc.strip() == 'Zielony']
m.close()
assert len(rows) == 1, rows
assert rows[0].id_mater.strip() in ids, (rows[0].id_mater, ids)
assert int(rows[0].nr_pola) == 1, rows[0].nr_pola
PY
echo "ok"
