#!/usr/bin/env bash
# The deposit marks of a packaging card set where the README leads: "Kartoteki", "Rejestr
# opakowań", Ctrl+F4 on the first packaging card of warehouse 1, window "Dane dodatkowe":
# "Materiał opakowania:" moved to " Butelka " and "Tworzenie dokumentu kaucyjnego:" to "Tak",
# kept with Ctrl+W. An outside reader (python3-dbf) finds the card's `kaucyjne` and `dok_kauc`
# as chosen; the window opened again shows both as stored.
# Usage: packaging_deposit_marks_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

# The first packaging card of warehouse 1 and its marks as stored.
card_marks() {
  /usr/bin/python3 - "$cfg/P0001" "${1:-}" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
cards = sorted((r.material.strip(), r.kaucyjne.strip() or '-', bool(r.dok_kauc)) for r in t
               if not dbf.is_deleted(r) and r.filt == '11' and r.grupa == 'o'
               and r.magazyn == 1 and r.przeds == '0001' and r.zaklad == '1')
print(*cards[0])
PY
}
read -r crate kind doc < <(card_marks) || e2e_fail "no packaging card in warehouse 1"
[ "$kind $doc" = "- False" ] || e2e_fail "the demo's crate $crate has deposit marks: $kind $doc"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_packaging_register
wait_for "Skrót: $crate"
settled
keys C-F4
wait_for "═Dane dodatkowe═"
wait_for "Materiał opakowania:"
settled
# Down to the material (past the minimum, maximum, three suppliers and the quality class), the
# next choice " Butelka "; Down, "Tak"; Ctrl+W keeps the window.
keys Down Down Down Down Down Down
settled
keys Space
wait_for "Materiał opakowania:   Butelka"
keys Down
settled
keys Space
wait_for "Tworzenie dokumentu kaucyjnego: Tak"
keys C-w
wait_gone "═Dane dodatkowe═"
settled
read -r _ kind doc < <(card_marks) || e2e_fail "the card is gone"
[ "$kind $doc" = "Butelka True" ] ||
  e2e_fail "the card $crate holds the marks $kind $doc, not Butelka True"
# Opened again: both marks as stored; Esc leaves them.
keys C-F4
wait_for "Materiał opakowania:   Butelka"
on_screen "Tworzenie dokumentu kaucyjnego: Tak" || e2e_fail "the mark is not shown: $(screen)"
keys Escape
wait_gone "═Dane dodatkowe═"
keys Escape
wait_gone "Lista opakowań"
keys Escape
wait_gone "Przedmioty obrotu"
leave_program
e2e_expect_end 0
echo "ok"
