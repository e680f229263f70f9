#!/usr/bin/env bash
# A substitute put into an entered sales line from the item browse (Ctrl+Y), on a fresh demo
# folder with substitutes switched on (sp_zamien 2): two goods cards of warehouse 1 are made
# mirrored substitutes of each other (ZAMIEN written through the program's layers); a new
# invoice for AGRO15 takes 2 of the first goods, within its stock; Ctrl+Y asks whether to choose
# a substitute, the substitutes window shows the second goods, it is chosen and the invoice
# saved. An outside reader (python3-dbf) then finds the invoice's line with the substitute and
# the 2 pieces, the substitute's stock lowered by them and the first goods' stock as it was.
# Usage: substitute_key_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that sets the parameter and writes the substitutes.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

# The stock of goods cards of warehouse 1 ("code stock" per line), or of the codes given.
stocks() {
  "$PY" - "$data" "$@" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
want = sys.argv[2:]
for r in t:
    if dbf.is_deleted(r) or r.filt != '11' or r.magazyn != 1 or r.przeds != '0001':
        continue
    code = r.material.strip()
    if want and code not in want:
        continue
    if not want and (r.grupa != 't' or (r.typ_rec or 0) != 0 or (r.rezerwacja or 0) != 0):
        continue
    print(code, round(r.ilosc, 5))
PY
}

# The first goods: the smallest whole stock of at least 2; its substitute: a goods with at
# least 3 more.
read -r first first_stock second second_stock <<<"$(stocks | "$PY" -c '
import sys
rows = [(c, float(q)) for c, q in (l.split() for l in sys.stdin)]
whole = sorted((q, c) for c, q in rows if q >= 2 and q == int(q))
q1, c1 = whole[0]
q2, c2 = next((q, c) for q, c in whole if q >= q1 + 3 and c != c1)
print(c1, int(q1), c2, int(q2))
')" || e2e_fail "no pair of goods to make substitutes of"
want=2

"$fixture" "$cfg" 0001 1 param "$(param_file 0001 1)" sp_zamien 2 || e2e_fail "sp_zamien not set"
"$fixture" "$cfg" 0001 1 substitute "$first" 1 "$second" 1 1 || e2e_fail "no substitute written"
"$fixture" "$cfg" 0001 1 substitute "$second" 1 "$first" 1 1 || e2e_fail "no mirror written"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
new_invoice_for_agro15
to_items
type_text "$first"
keys Enter
wait_for "Naz. "
type_text "$want"
sleep 0.4 # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "% bon."
keys Enter
settled
keys Enter
settled
# The line entered; Ctrl+Y offers the substitutes of its goods.
keys C-y
wait_for "Chcesz wybrać zamiennik dla towaru?"
keys T
wait_for "Zamienniki dla towaru: $first"
wait_for "$second"
keys Enter
wait_for "Chcesz wybrać zamiennik ?"
keys T
wait_gone "Zamienniki dla towaru: $first"
settled
on_screen "Wystąpił błąd programu" && e2e_fail "the substitute's line failed"
save_invoice

"$PY" - "$data" "$first" "$second" "$want" <<'PY' || e2e_fail "the invoice does not hold the substitute"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, first, second, want = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
n = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
n.open(dbf.READ_ONLY)
inv = [r for r in n if not dbf.is_deleted(r) and r.dokument == 'Fa ']
inv.sort(key=lambda r: r.odnosnik)
last = inv[-1]
p = dbf.Table(data + '/POZYCJE.dbf', codepage='cp852')
p.open(dbf.READ_ONLY)
items = {}
for r in p:
    if not dbf.is_deleted(r) and r.odnosnik == last.odnosnik and r.nr_poz.strip() != '0':
        items[r.material.strip()] = items.get(r.material.strip(), 0) + round(r.ilosc, 5)
assert items == {second: want}, items
PY
read -r c1 s1 <<<"$(stocks "$first")"
read -r c2 s2 <<<"$(stocks "$second")"
"$PY" -c "import sys; a,b,c,d,w=map(float,sys.argv[1:]); sys.exit(0 if a==b and round(c-d,5)==w else 1)" \
  "$first_stock" "$s1" "$second_stock" "$s2" "$want" ||
  e2e_fail "stock: $first $first_stock -> $s1, $second $second_stock -> $s2 (sold $want)"
keys Escape
settled
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
echo "substitute from the item browse: OK"
