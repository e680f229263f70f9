#!/usr/bin/env bash
# A cash invoice made from a delivery note whose crates the note put on the customer's packaging
# balance does not ask for them again: on a fresh demo folder with the packaging following the
# goods automatically and the customers' packaging balances kept, T000001 is linked to a crate
# (the first packaging card of warehouse 1), 24 bottles a crate; the delivery note WZ 1 of 48
# bottles to AGRO15 takes their 2 crates onto AGRO15's balance. The invoice FV 3 made from it
# (F9) carries the note's goods and crates and moves no stock; its save's change window asks
# "Do zapłaty: 12 980.74", the goods alone, not 13 230.26 with the crates' 249.52 gross. An
# outside reader (python3-dbf) then finds the invoice's settlement of 12 980.74 and the 2
# crates on the customer's balance, once.
# Usage: crate_notes_change_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that sets the parameters.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/crate_e2e_lib.sh"

SAVE_ANSWERS+=("Wydawanie reszty|@take_change")

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
link_goods_packaging T000001 "$crate" 24
open_document_register

# The delivery note of 48 bottles; the crates follow them.
delivery_note_items
bottles_with_their_crates
save_invoice
wait_for "WZ 1/${E2E_NOW_MY}"
: >"$work/change.txt"

# The invoice made from the note with F9.
new_invoice_from_register
to_items
notes_onto_invoice 1 "BRUTTO:"
save_invoice
leave_register_after_save "FV 3/${E2E_NOW_MY}"

[ -s "$work/change.txt" ] || e2e_fail "the invoice's save showed no change window"
tail -n 1 "$work/change.txt" | grep -qE "Do zapłaty: +12 980\.74( |│|$)" ||
  e2e_fail "the change window asks: $(tail -n 1 "$work/change.txt")"

outside_reader "$data" "$crate" <<'PY' || e2e_fail "the invoice's settlement or the crates' balance is not as asked"
import os
import sys
from dbf_tables import live_rows
data, crate = sys.argv[1], sys.argv[2]
NOW_MY = os.environ['E2E_NOW_MY']
nr = 'FV 3/' + NOW_MY
inv = [r for r in live_rows(data, 'NAGLOWEK') if r.nr_dowodu.strip() == nr]
assert len(inv) == 1, len(inv)
assert inv[0].czy_nic, 'the invoice moved stock'
assert round(inv[0].wartosc + inv[0].kw_podatku, 2) == 12980.74, (inv[0].wartosc, inv[0].kw_podatku)
owed = [r for r in live_rows(data, 'ROZRACH') if r.nr_dowodu.strip() == nr]
assert len(owed) == 1 and abs(owed[0].wartosc - 12980.74) < 0.005, [r.wartosc for r in owed]
bal = [r for r in live_rows(data, 'KNT_OPAK') if r.kontrahent == inv[0].kontrahent
       and r.opakowanie.strip() == crate and r.odnosnik.strip() == '' and not r.transakcja.strip()]
assert abs(sum(r.ilosc for r in bal) + 2) < 1e-6, [(r.ilosc, r.cena) for r in bal]
PY
echo "the note's crates not asked for again, the settlement as asked: OK"
