#!/usr/bin/env bash
# The orders entries of the entry menu ("Wprowadzanie", "Zamówienia"): the register of the
# customer-order kind Zm picked from the kinds of orders, which a fresh demo folder leaves
# empty, and the order-processing settings screen with its defaults. An outside reader
# (python3-dbf) then finds no order header and every goods card's reservation equal to what the
# reservation table holds; the program ends with exit code 0 and nothing on its error output.
# Usage: orders_register_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_customer_orders_menu

# The kinds of customer orders: Zm, whose register is empty.
keys Down
keys Enter
wait_for "Wybierz dok. zamówienia"
wait_for "Zm"
keys Enter
wait_for "Brak dokumentów o symbolu \"Zm \" !"
keys Enter
wait_gone "Brak dokumentów o symbolu"
wait_for "Parametry zamówień"

# The settings screen with the defaults of a new enterprise, left as it stands (the fifth
# entry of the submenu).
keys Home Down Down Down Down
keys Enter
wait_for "Parametry zamówienia"
wait_for "Kontrola należności kontrahenta:"
wait_for "Ostrzegać"
keys Escape
wait_gone "Parametry zamówienia"
keys Escape
keys Escape
leave_program
e2e_expect_end 0

/usr/bin/python3 - "$data" <<'PY' || e2e_fail "the tables do not hold what the orders entries leave"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data = sys.argv[1]

def rows(name):
    path = None
    for f in os.listdir(data):
        if f.upper() == name + '.DBF':
            path = os.path.join(data, f)
    if path is None:
        return []
    t = dbf.Table(path, codepage='cp852')
    t.open()
    out = [r for r in t if not dbf.is_deleted(r)]
    return out

orders = [r for r in rows('NAGLOWEK') if r.dokument.strip() in ('Zm', 'Zz')]
assert orders == [], len(orders)
held = {}
for r in rows('ZAMOW'):
    k = (r.material.strip(), r.magazyn)
    held[k] = held.get(k, 0) + (r.il_blok or 0)
for r in rows('STAN_MAG'):
    if r.filt.strip() == '11':
        assert round(r.rezerwacja or 0, 5) == round(held.get((r.material.strip(), r.magazyn), 0), 5), \
            (r.material, r.rezerwacja)
PY
echo "ok"
