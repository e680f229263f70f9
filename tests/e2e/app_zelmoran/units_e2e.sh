#!/usr/bin/env bash
# The units-of-measure register from the main menu ("Słowniki", "Jednostki miary"): a new unit
# "g" is added, then kg gets the converter 1 kg = 1000 g in the lower window. An outside reader
# (python3-dbf) then finds the new unit and the converter entry in JM, and the program ends
# with exit code 0 and nothing on its error output.
# Usage: units_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

units="$(find "$cfg" -ipath '*/P0001/JM.dbf' | head -n 1)"
[ -n "$units" ] || e2e_fail "no JM table in the demo folder"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "System VORNA - program ZELMORAN"
wait_for "$MAIN_MENU"
keys End
keys Enter
wait_for "Jednostki miary"
keys Enter
wait_for "Jednostki miary - przegląd"

# A new unit: the question (when the station asks), the form, the save question.
keys Insert
if on_screen "Czy dodać nową jednostkę ?"; then keys Enter; fi
wait_for "Wprowadź jednostkę"
type_text "g"
keys Enter
wait_for "Czy chcesz zapisać dane ?"
keys Enter
# The register goes on to the converters of the new unit: none wanted there.
wait_for "Rejestr mnożników jest pusty !"
keys N
wait_gone "Rejestr mnożników jest pusty !"

# kg found by typing its name, then its converters window.
type_text "kg"
keys Tab
wait_for "Rejestr mnożników jest pusty !"
keys Enter
wait_for "Wprowadź dane przelicznika"
type_text "1000"
keys Enter
type_text "g"
keys Enter
keys C-w
wait_gone "Wprowadź dane przelicznika"
wait_for "1000.00000"
# Back in the units window: the converter's row still reads its factor and unit.
keys Escape
wait_gone "Górne okno"
wait_for "1000.00000"
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys Enter; fi
wait_gone "Jednostki miary - przegląd"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

/usr/bin/python3 - "$units" <<'PY' || e2e_fail "JM does not hold the unit g and the converter kg -> g"
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
live = [r for r in t if not dbf.is_deleted(r)]
units = {r.jm: r.nazwa.strip() for r in live if r.slownik == ' '}
code = {name: c for c, name in units.items()}
assert 'g' in code and 'kg' in code, units
conv = [(r.jm, r.jm1, float(r.mnoznik)) for r in live if r.slownik == 'P']
assert (code['kg'], code['g'], 1000.0) in conv, conv
PY
echo "ok"
