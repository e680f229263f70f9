#!/usr/bin/env bash
# A goods item added from the goods register in the program on the demo data folder: the card
# typed and saved appears in the list, is found by a typed search after a restart, is refused
# with a message to a second station while a first edits it, and the stock table read by
# python3-dbf holds it as typed.
# Usage: goods_card_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

stock="$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)"
[ -n "$stock" ] || e2e_fail "no stock table"
FORM_KEYS="F2-Wybór gr./Jm/Waluty"

# The goods register from the main menu ("Kartoteki", the third entry from the end).
open_register() {
  open_goods_list
}
close_register() {
  leave_goods_list
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_register
# Ins: the question, the goods type ("Towar handlowy", the second), then the empty card.
keys Insert
wait_for "Czy dodać nową pozycję ?"
keys Enter
wait_for "Wybierz grupę"
keys Down Enter
wait_for "$FORM_KEYS"
type_text "E2E001"
keys Enter
type_text "Towar testowy E2E"
keys Enter
# The VAT rate, the gross flag, PKWiU, the price and the warehouse keep what the card offers.
for _ in 1 2 3 4 5 6; do keys Enter; done
wait_for "Minimum:"
keys C-w
wait_gone "$FORM_KEYS"
wait_for "E2E001"
close_register

# After a restart a typed search finds it; the pane shows its name.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_register
type_text "E2E0"
wait_for "Skrót: E2E001"
wait_for "Towar testowy E2E"
close_register

# Two stations on the card: while the first edits it, the second is refused and told that
# another station edits it; the card stays as it was.
for S in a b; do
  e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_STATION=$([ $S = a ] && echo 5 || echo 6)
done
for S in a b; do
  open_register
  type_text "E2E0"
  wait_for "Skrót: E2E001"
done
for S in a b; do
  keys F4
  wait_for "Czy dokonać edycji pozycji ?"
  keys T
  [ $S = b ] || wait_for "F2-Jm/Waluty"
done
S=b wait_for "Karta towaru E2E001"
S=b wait_for "jest w tej chwili edytowana na innym stanowisku."
S=b wait_gone "jest w tej chwili edytowana na innym stanowisku."
S=a keys Escape
S=a wait_gone "F2-Jm/Waluty"
for S in a b; do close_register; done

# The stock table as an outside reader sees it: one goods card of that code, as typed.
found="$(/usr/bin/python3 - "$stock" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
rows = [r for r in t if not dbf.is_deleted(r) and r.filt == '11' and r.przeds == '0001'
        and r.zaklad == '1' and r.material.strip() == 'E2E001']
t.close()
print('|'.join([str(len(rows))] + ([rows[0].nazwa_mat.strip(), str(int(rows[0].magazyn)),
                                     rows[0].waluta.strip()] if rows else [])))
PY
)" || e2e_fail "python3-dbf cannot read $stock"
[ "$found" = "1|Towar testowy E2E|1|PLN" ] || e2e_fail "the stock table holds: $found"
