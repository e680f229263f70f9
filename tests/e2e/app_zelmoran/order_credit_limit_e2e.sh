#!/usr/bin/env bash
# An invoice made from a customer order under the customer's credit limit: sales documents for
# debtors blocked, the unrealised orders counted towards the debt, AGRO15 with a limit of
# 1000.00 and no debt. A customer order of 3 of A000005 (712.91 gross) is saved and approved;
# a new invoice for AGRO15 takes the order's lines with Alt+F7 and is saved. The order's value
# is the invoice's own value then, counted once: 712.91 against 1000.00 passes, where the order
# counted again as unrealised (1425.82) would be refused. An outside reader (python3-dbf) then
# finds the invoice with the order's line and the order realised.
# Usage: order_credit_limit_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

credit_limit_setting sp_dlug 3 sp_dlug_za .T.
"$PY" - "$data" <<'PY' || e2e_fail "the demo has settlements"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
r = dbf.Table(sys.argv[1] + '/ROZRACH.dbf', codepage='cp852')
r.open(dbf.READ_ONLY)
assert len([x for x in r if not dbf.is_deleted(x)]) == 0, 'the demo has settlements'
PY

refused() { e2e_fail "the invoice was refused by the credit limit"; }

start_agro15_order
add_line A000005 3
to_save_choice
keys Enter
SAVE_ANSWERS=("═Pierwszy format dokumentu═|Enter" "═Drugi format dokumentu═|Enter" "${SAVE_ANSWERS[@]}")
answer_until "Rezerwacja towarów"
reserve_order_line 3.000
# Approved for realisation (F2), unless the save approved it already under the limit.
first_order_approved_to_the_end

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
invoice_from_order "ZM 1/${E2E_NOW_MY}" "BRUTTO:          712.91"
SAVE_ANSWERS+=("Chcesz przepisać dodatkowe dane z zamówienia?|Enter|!"
  "Dokument nie może być wystawiony!|@refused" "Przekroczenie limitu zadłużenia|@refused")
save_invoice
wait_for "FV 3/${E2E_NOW_MY}"
"$PY" - "$data" <<'PY' || e2e_fail "the invoice or the order is not as saved"
import sys
import os
NOW_MY = os.environ['E2E_NOW_MY']
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
n = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
n.open(dbf.READ_ONLY)
live = [r for r in n if not dbf.is_deleted(r)]
inv = [r for r in live if r.dokument == 'Fa ' and r.nr_dowodu.strip() == 'FV 3/' + NOW_MY]
assert len(inv) == 1, len(inv)
assert round(inv[0].wartosc + inv[0].kw_podatku, 2) == 712.91, (inv[0].wartosc, inv[0].kw_podatku)
order = [r for r in live if r.dokument.strip() == 'Zm' and r.nr_dowodu.strip() == 'ZM 1/' + NOW_MY]
assert len(order) == 1 and int(order[0].status) == 3, [int(r.status) for r in order]
p = dbf.Table(sys.argv[1] + '/POZYCJE.dbf', codepage='cp852')
p.open(dbf.READ_ONLY)
items = [(r.material.strip(), round(r.ilosc, 3), r.zamodn) for r in p
         if not dbf.is_deleted(r) and r.odnosnik == inv[0].odnosnik and r.nr_poz.strip() != '0']
assert items == [('A000005', 3.0, order[0].odnosnik)], (items, order[0].odnosnik)
PY
keys Escape
settled
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
echo "order invoiced under the credit limit: OK"
