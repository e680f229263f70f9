#!/usr/bin/env bash
# A customer order entered and invoiced on a fresh demo folder: the order register of the
# customer AGRO15 ("Wprowadzanie", "Zamówienia", "Zamówienia odbiorców"), a new order of 3 of
# A000005 saved from its editor; an outside reader (python3-dbf) then finds the order with its
# reservation record and the goods card's reservation raised by 3, which its line shows in the
# register's column "Rezerwacja". The order, admitted under the customer's credit limit (or
# approved with F2), is realised by a new invoice for AGRO15 that takes its lines with Alt+F7
# (the order kind, the period as proposed, the order picked) and is saved;
# before it, the ordered-goods statement of the order kind prints the 3 ordered;
# the reader then finds the invoice's item, the reservation record gone, the goods card's
# reservation back where it was and the order realised.
# Usage: order_invoiced_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

# The reservation of A000005 on its goods cards (warehouse 1), the reservation records of the
# goods and the statuses of AGRO15's orders, as one line.
state() {
  outside_reader "$data" <<'PY'
import sys
from dbf_tables import live_rows
data = sys.argv[1]
def rows(name):
    return live_rows(data, name)
card = sum((r.rezerwacja or 0) for r in rows('STAN_MAG')
           if r.filt.strip() == '11' and r.material.strip() == 'A000005' and r.magazyn == 1)
held = sum((r.il_blok or 0) for r in rows('ZAMOW') if r.material.strip() == 'A000005')
k = [r.kontrahent for r in rows('KONTRAHE') if r.skrot.strip() == 'AGRO15'][0]
orders = [r for r in rows('NAGLOWEK') if r.dokument.strip() == 'Zm' and r.kontrahent == k]
print(round(card, 5), round(held, 5), len(orders),
      ','.join(str(int(r.status or 0)) for r in orders))
PY
}
read -r card0 held0 orders0 statuses0 <<<"$(state)" || e2e_fail "the tables could not be read"
[ "$orders0" = 0 ] || e2e_fail "the demo folder has orders of AGRO15 already: $orders0"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_order_for_agro15
to_items
add_line A000005 3
to_save_choice
keys Enter
SAVE_ANSWERS=("═Pierwszy format dokumentu═|Enter" "═Drugi format dokumentu═|Enter" "${SAVE_ANSWERS[@]}")
answer_until "Rezerwacja towarów"
reserve_order_line 3.000
answer_until "ZM 1/${E2E_NOW_MY}"
if on_screen "Zamówienie nie dopuszczone do realizacji !"; then keys Enter; fi
wait_gone "Przekroczony limit należności."
read -r card1 held1 orders1 statuses1 <<<"$(state)" || e2e_fail "the tables could not be read"
[ "$orders1" = 1 ] || e2e_fail "no order of AGRO15 saved: $orders1"
# The saved order stands in the register's list, not only its lines below.
wait_for "│Zm        │ ZM 1/${E2E_NOW_MY}"
# Its lines below show what each holds reserved, also in a register that opened empty: Tab to
# the lines, panned right up to the column "Rezerwacja", Tab back.
settled
keys Tab
for _ in 1 2 3 4; do
  keys Right
  settled
done
on_screen "│ Rezerwacja" || e2e_fail "the lines of the first order of the register have no reservation column"
wait_for "│        3.000"
keys Tab
settled
"$PY" -c "import sys; a,b,c,d=map(float,sys.argv[1:]); sys.exit(0 if round(b-a,5)==3 and round(d-c,5)==3 else 1)" \
  "$card0" "$card1" "$held0" "$held1" || e2e_fail "the order reserves no 3 of A000005: card $card0 -> $card1, records $held0 -> $held1"
# Approved for realisation (F2), unless the save approved it already under the customer's
# credit limit.
approve_listed_order
# The ordered-goods statement of the order kind Zm ("Towary zamówione przez odbiorców", the
# entry before the last): every order of the kind, then the goods printout to a file, which
# holds the 3 of A000005 ordered; its work table is gone afterwards.
keys End Up Enter
wait_for "Wybierz dok. zamówienia"
keys Enter
wait_for "Zestawienie towarów zamówionych" 30
settled
keys F10
# The generator's screen comes back after the run; leaving it leads to the goods printout.
leave_generator
wait_for "Towary zamówione - wydruk" 30
settled
keys F10
wait_for "Urządzenie wyjściowe"
choose_file_device "zamtow.txt"
wait_gone "Towary zamówione - wydruk" 30
wait_for "Towary zamówione przez odbiorców"
[ -s "$rep/zamtow.txt" ] || e2e_fail "no printout of the ordered goods in $rep"
iconv -f cp852 -t utf-8 "$rep/zamtow.txt" | grep -q "^A000005 .* 1 *3\.00000 szt\." ||
  e2e_fail "the statement does not hold the 3 of A000005: $(iconv -f cp852 -t utf-8 "$rep/zamtow.txt")"
! ls "$work"/cwd/*u.dbf "$work"/cwd/*U.DBF 2>/dev/null | grep -q . ||
  e2e_fail "the statement's work table is left: $(ls "$work/cwd")"
keys Escape
settled
escape_to_the_end
e2e_expect_end 0

# Alt with a function key reaches the program as xterm writes it.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
invoice_from_order "ZM 1/${E2E_NOW_MY}" "BRUTTO:          712.91"
# The demo's document additional datum (the brewery's order number) is taken from the order.
SAVE_ANSWERS+=("Chcesz przepisać dodatkowe dane z zamówienia?|Enter|!")
save_invoice
wait_for "FV 3/${E2E_NOW_MY}"
read -r card2 held2 orders2 statuses2 <<<"$(state)" || e2e_fail "the tables could not be read"
"$PY" -c "import sys; a,b,c,d=map(float,sys.argv[1:]); sys.exit(0 if round(b-a,5)==0 and round(d-c,5)==0 else 1)" \
  "$card0" "$card2" "$held0" "$held2" || e2e_fail "the invoice did not give the reservation back: card $card0 -> $card2, records $held0 -> $held2"
[ "$statuses2" = 3 ] || e2e_fail "the order is not realised: status $statuses2"
"$PY" - "$data" <<'PY' || e2e_fail "the invoice does not hold the order's line"
import sys
import os
NOW_MY, PREV_MY = os.environ['E2E_NOW_MY'], os.environ['E2E_PREV_MY']
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
n = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
inv = [r for r in n if not dbf.is_deleted(r) and r.dokument == 'Fa ' and r.nr_dowodu.strip() == 'FV 3/' + NOW_MY]
assert len(inv) == 1, len(inv)
p = dbf.Table(sys.argv[1] + '/POZYCJE.dbf', codepage='cp852')
p.open()
items = [(r.material.strip(), round(r.ilosc, 3)) for r in p
         if not dbf.is_deleted(r) and r.odnosnik == inv[0].odnosnik and r.nr_poz.strip() != '0']
assert items == [('A000005', 3.0)], items
PY
keys Escape
settled
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
echo "order invoiced: OK"
