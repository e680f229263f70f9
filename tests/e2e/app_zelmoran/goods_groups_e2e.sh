#!/usr/bin/env bash
# The goods group register from the main menu on a demo data folder: beside the demo's drinks
# group a new group is added, which is saved with its discount; the generator (F2) assigns every
# goods item of the branch to it, with its run report on the screen. With the price discount set "for the
# goods group by priority" (parameter screen 6), a sales invoice's line of a goods item of the
# group proposes the group's discount, and the totals follow it; the invoice is abandoned and
# the program ends normally. An outside reader (python3-dbf) then finds the group with its
# number (the next after the demo's) and discount, and one membership of it per goods code of
# the branch.
# Usage: goods_groups_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

folder="$(dirname "$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)")"
[ -d "$folder" ] || e2e_fail "no data folder of 0001"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "System VORNA - program ZELMORAN"
goods_group_of_all_goods "Wszystkie towary" "12.5"

# The price discount from the goods group (screen 6, row 9), saved with Ctrl+W.
open_params_menu
run_params_entry 6
wait_for "Ustalenie upustu cenowego:  Dla kontrahenta - indyw."
for ((i = 0; i < 8; i++)); do keys Down; done
keys Space Space Space
wait_for "Ustalenie upustu cenowego:  Dla grupy towarowej - wg priorytetu"
keys C-w
wait_gone "Ustalenie upustu cenowego:"
keys Escape
wait_gone "═Parametry═"
wait_for "$MENU_HELP"
settled

# A new invoice that proposes discounts: its line of A000005 (3 pieces at 193.20) takes the
# group's 12.5 %.
new_invoice_to_discount_question
keys T
wait_for "% bonifikaty:"
keys Enter
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"
settled
type_text "A000005"
keys Enter
wait_for "Naz. Zeszyt A5 5"
type_text "3"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "579.60│  12.50│"
wait_for "NETTO:          507.15"
keys Enter
# Esc ends the line, a second one leaves the item list for the end menu.
for ((i = 0; i < 5; i++)); do
  keys Escape
  sleep 0.5
  on_screen "ANULOWANIE DANYCH" && break
done
wait_for "ANULOWANIE DANYCH"
keys Down Down Down Enter
wait_for "Czy wprowadzanie nowego dokumentu ?"
keys N
wait_for "Ins-Dodanie dokumentu"
browse_left_to_main_menu "Ins-Dodanie dokumentu"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

/usr/bin/python3 - "$folder" <<'PY' || e2e_fail "the tables do not hold the group and its goods"
import glob, os, sys, dbf
def table(name):
    path = [p for p in glob.glob(os.path.join(sys.argv[1], '*'))
            if os.path.basename(p).lower() == name + '.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    return t
groups = [r for r in table('grupy') if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1'
          and r.nazwa.strip() == 'Wszystkie towary']
assert len(groups) == 1, groups
g = groups[0]
assert g.grupa == '    1' and abs(g.upust - 12.5) < 1e-9, g
codes = {r.material for r in table('stan_mag')
         if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1' and r.filt == '11'}
members = [r.material for r in table('matgrupy')
           if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1' and r.grupa == g.grupa]
assert codes and sorted(members) == sorted(codes), (len(codes), len(members))
PY
echo ok
