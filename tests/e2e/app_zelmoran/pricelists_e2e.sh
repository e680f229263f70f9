#!/usr/bin/env bash
# The price lists in the program on a demo data folder: the register opened from the main menu
# is empty; a price list is added, the program goes on to its goods, and a goods entry with a
# list price is added for a goods card of the demo. An outside reader (python3-dbf) finds the
# list with number 0 and the entry. The first customer of the register is then given the list in
# the window of its price lists and gets the list's price as the price of that goods card.
# Usage: pricelists_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_pricelist_price>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
price_of="$4"
e2e_setup "$1" "$2" "$3"

folder="$(find "$cfg" -maxdepth 1 -iname 'P0001' | head -n 1)"
[ -n "$folder" ] || e2e_fail "no data folder of 0001"
table() { find "$folder" -maxdepth 1 -iname "$1.dbf" | head -n 1; }

# A goods code of the demo with a single goods card in branch 1, and a customer code.
read -r code customer < <(/usr/bin/python3 - "$(table STAN_MAG)" "$(table KONTRAHE)" <<'PY'
import collections, sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
n = collections.Counter(r.material.strip() for r in t
                        if not dbf.is_deleted(r) and r.filt == '11' and r.zaklad == '1')
t.close()
code = sorted(m for m, c in n.items() if c == 1 and m.isalnum())[0]
k = dbf.Table(sys.argv[2], codepage='cp852')
k.open(dbf.READ_ONLY)
customer = next(r.kontrahent.strip() for r in k if not dbf.is_deleted(r))
k.close()
print(code, customer)
PY
) || e2e_fail "python3-dbf cannot read the demo tables"
[ -n "$code" ] && [ -n "$customer" ] || e2e_fail "no goods card or customer in the demo"

# New goods entries start gross when sp_czy_br says so.
gross="$("$memcheck" "$(param_file 0001 1)" sp_czy_br)" || e2e_fail "no sp_czy_br"
if [ "$gross" = ".T." ]; then flag=True kind=B; else flag=False kind=N; fi

# Answers a question of the program when it comes (the questions depend on p_query).
answer_if() {
  for ((i = 0; i < 20; i++)); do
    if on_screen "$1"; then keys "$2"; return 0; fi
    sleep 0.05
  done
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys End Up Up
keys Enter
wait_for "═Kartoteki═"
keys Home Down Down
keys Enter
wait_for "Czy dodać nowy cennik ?"
wait_for "Rejestr cenników jest pusty !"
keys Enter
wait_for "Wprowadź dane"
type_text "Hurtowy"
keys Enter Enter
type_text "2.5"
keys Enter
wait_for "Czy chcesz zapisać dane ?"
keys Enter
wait_for "Brak towarów w cenniku !"
keys Enter
wait_for "Towar:"
type_text "$code"
keys Enter
wait_for "Cena sprzedaży:"
type_text "12.34"
keys Enter Enter
wait_gone "Cena sprzedaży:"
wait_for "12.34"
keys Tab
keys Escape
answer_if "Czy kontynuować przegląd ?" N
wait_gone "Cenniki towarowe - przegląd"
# The price lists of customers ("Kartoteki", the fourth entry): the first customer of the register
# gets list "Hurtowy" in the window below; the list's own discount is taken over.
wait_for "═Kartoteki═"
keys Home Down Down Down
keys Enter
wait_for "Kontrahenci wszyscy"
wait_for "Nazwa cennika"
keys Tab
wait_for "Czy przypisać nowy cennik?"
keys Enter
wait_for "Cennik:"
type_text "Hurtowy"
keys Enter
wait_for "Chcesz zmienić jego wartość?"
keys Enter
wait_for "Upust:   2.50"
keys Enter
wait_for "Chcesz zapisać dane?"
keys T
wait_gone "Cennik:"
wait_for "2.50"
keys Escape
keys Escape
answer_if "Czy kontynuować przegląd ?" N
wait_gone "Kontrahenci wszyscy"
wait_for "═Kartoteki═"
keys Escape
wait_gone "═Kartoteki═"
leave_program
e2e_expect_end 0

# What an outside reader finds.
got="$(/usr/bin/python3 - "$(table CENNIK)" "$(table CEN_TOW)" <<'PY'
import sys, dbf
out = []
for name in sys.argv[1:]:
    t = dbf.Table(name, codepage='cp852')
    t.open(dbf.READ_ONLY)
    for r in t:
        if dbf.is_deleted(r):
            continue
        if 'nazwa' in t.field_names:
            out.append(f"list [{r.cennik}] {r.nazwa.strip()} {r.upust:.2f}")
        else:
            out.append(f"entry [{r.cennik}] {r.material.strip()} {r.cena_sp:.2f} {r.czy_brut}")
    t.close()
print("\n".join(out))
PY
)" || e2e_fail "python3-dbf cannot read the price lists"
want="list [     0] Hurtowy 2.50
entry [     0] $code 12.34 $flag"
[ "$got" = "$want" ] || e2e_fail "the tables hold:
$got
expected:
$want"

# The assignment made in the program, as an outside reader finds it.
assigned="$(/usr/bin/python3 - "$(table CENKONTR)" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
rows = [r for r in t if not dbf.is_deleted(r)]
t.close()
print(" ".join(f"{r.kontrahent}:{r.cennik.strip()}:{r.upust:.2f}" for r in rows))
PY
)" || e2e_fail "python3-dbf cannot read the customers' price lists"
customer="${assigned%%:*}"
[ -n "$customer" ] && [ "$assigned" = "$customer:0:2.50" ] ||
  e2e_fail "the customers' price lists hold: $assigned"

# That customer gets the list's price for the goods card, net or gross as the entry says.
price="$("$price_of" "$cfg" 0001 1 "$customer" "$code")" || e2e_fail "price look-up failed"
[ "$price" = "12.34 $kind" ] || e2e_fail "the customer's price is \"$price\", expected 12.34 $kind"
echo "ok"
