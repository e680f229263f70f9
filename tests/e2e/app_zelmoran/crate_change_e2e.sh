#!/usr/bin/env bash
# What a cash invoice with crates asks the customer to pay is what its settlement holds, on a
# fresh demo folder with the packaging following the goods automatically, the customers'
# packaging balances kept and no deposit document (the demo's "Wystawianie faktury dla
# opakowań kaucyjnych: Nie wystawiać"). T000001 is linked to a crate (the first packaging card
# of warehouse 1), 24 bottles a crate; an invoice of 48 bottles to AGRO15 (12 980.74 gross) takes
# its 2 crates. The save's change window asks "Do zapłaty: 12 980.74": the crates go onto the
# customer's packaging balance, not into the money owed, so they are not asked for. An outside
# reader (python3-dbf) then finds the invoice's settlement of 12 980.74 and the 2 crates on the
# customer's balance. With the balances not kept (ZEL_E2E_CRATE_BALANCES=.F.) the crates reach
# no balance and no deposit document: the customer pays for them, and the window asks
# "Do zapłaty: 13 230.26" (the goods and the crates' 249.52 gross); no balance row is written.
# Usage: crate_change_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that sets the parameters.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/crate_e2e_lib.sh"

SAVE_ANSWERS+=("Wydawanie reszty|@take_change")

link_and_invoice_48_bottles
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

[ -s "$work/change.txt" ] || e2e_fail "the save showed no change window"
asked="12 980\.74"
[ "$balances" = ".T." ] || asked="13 230\.26"
grep -qE "Do zapłaty: +$asked( |│|$)" "$work/change.txt" ||
  e2e_fail "the change window asks: $(cat "$work/change.txt")"

outside_reader "$data" "$crate" "$balances" <<'PY' || e2e_fail "the invoice's settlement is not what was asked"
import os
import sys
from dbf_tables import live_rows
data, crate, balances = sys.argv[1], sys.argv[2], sys.argv[3]
NOW_MY = os.environ['E2E_NOW_MY']
nr = 'FV 3/' + NOW_MY
inv = [r for r in live_rows(data, 'NAGLOWEK') if r.nr_dowodu.strip() == nr]
assert len(inv) == 1, len(inv)
assert round(inv[0].wartosc + inv[0].kw_podatku, 2) == 12980.74, (inv[0].wartosc, inv[0].kw_podatku)
owed = [r for r in live_rows(data, 'ROZRACH') if r.nr_dowodu.strip() == nr]
assert len(owed) == 1 and abs(owed[0].wartosc - 12980.74) < 0.005, [r.wartosc for r in owed]
# no other document settled for the crates
others = [r.nr_dowodu.strip() for r in live_rows(data, 'ROZRACH') if r.kontrahent == inv[0].kontrahent
          and r.nr_dowodu.strip() != nr]
assert not others, others
bal = [r for r in live_rows(data, 'KNT_OPAK') if r.kontrahent == inv[0].kontrahent
       and r.opakowanie.strip() == crate and r.odnosnik.strip() == '' and not r.transakcja.strip()]
assert abs(sum(r.ilosc for r in bal) + (2 if balances == '.T.' else 0)) < 1e-6, [(r.ilosc, r.cena) for r in bal]
PY
echo "the crates not asked for, the settlement as asked: OK"
