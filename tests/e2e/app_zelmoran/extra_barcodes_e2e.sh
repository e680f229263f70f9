#!/usr/bin/env bash
# The additional barcodes of goods on a fresh demo folder: from the goods registers' menu
# ("Dodatkowe kody kreskowe") a goods item gets an extra barcode through the window's form; an
# outside reader (python3-dbf) then finds the code in KODYKRES for that goods item and its lowest
# warehouse, not marked as sent to a register, and the window opened again lists it.
# Usage: extra_barcodes_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
code="2912345678906"

# The card of A000005 in warehouse 1 given other change marks first, to see them set.
/usr/bin/python3 - "$data" <<'PY' || e2e_fail "the demo card of A000005 cannot be prepared"
import sys, glob
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
path = [p for p in glob.glob(sys.argv[1] + '/*') if p.lower().endswith('/stan_mag.dbf')][0]
t = dbf.Table(path, codepage='cp852')
t.open(dbf.READ_WRITE)
n = 0
for r in t:
    if not dbf.is_deleted(r) and r.filt == '11' and r.material.strip() == 'A000005' \
            and r.magazyn == 1:
        with r:
            r.imp_status = 7
            r.stat_kwar = 'K'
        n += 1
t.close()
sys.exit(0 if n == 1 else 1)
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
# "Kartoteki" (the third entry from the end), its seventh entry.
keys End Up Up
keys Enter
wait_for "Przedmioty obrotu"
keys Home Down Down Down Down Down Down # "Dodatkowe kody kreskowe"
keys Enter
wait_for "Czy dodać nowy kod kreskowy ?"
keys Enter
wait_for "Wprowadź dane"
wait_for "Kod kreskowy:"
# The goods item typed (its lowest warehouse is taken), then the code.
type_text "A000005"
keys Enter
settled
type_text "$code"
keys C-w
wait_gone "Wprowadź dane"
wait_for "$code"
keys Escape
wait_gone "Ins-Dodanie kodu"
keys Escape
wait_gone "Przedmioty obrotu"

/usr/bin/python3 - "$data" "$code" <<'PY' || e2e_fail "the code is not in KODYKRES for A000005"
import sys, glob
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
path = [p for p in glob.glob(sys.argv[1] + '/*') if p.lower().endswith('/kodykres.dbf')][0]
t = dbf.Table(path, codepage='cp852')
t.open(dbf.READ_ONLY)
rows = [(r.material.strip(), r.magazyn, r.przeslany) for r in t
        if not dbf.is_deleted(r) and r.kodpaskowy.strip() == sys.argv[2]]
t.close()
sys.exit(0 if rows == [('A000005', 1, False)] else 1)
PY

# The goods card the code was added for carries the change marks every writer of a card sets.
/usr/bin/python3 - "$data" <<'PY' || e2e_fail "the card of A000005 does not carry the change marks"
import sys, glob
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
path = [p for p in glob.glob(sys.argv[1] + '/*') if p.lower().endswith('/stan_mag.dbf')][0]
t = dbf.Table(path, codepage='cp852')
t.open(dbf.READ_ONLY)
cards = [(r.imp_status, r.stat_kwar.strip()) for r in t
         if not dbf.is_deleted(r) and r.filt == '11' and r.material.strip() == 'A000005'
         and r.magazyn == 1]
t.close()
print('card marks', cards, file=sys.stderr)
sys.exit(0 if cards == [(1, '')] else 1)
PY

# The window from the menu again: the code is listed with its goods item, not yet sent to a
# register.
keys End Up Up
keys Enter
wait_for "Przedmioty obrotu"
keys Home Down Down Down Down Down Down # "Dodatkowe kody kreskowe"
keys Enter
wait_for "Ins-Dodanie kodu"
screen_line "$code" | grep -qF "A000005" || e2e_fail "the window does not list the code for A000005"
screen_line "$code" | grep -qF "Nie" || e2e_fail "the code shows as sent to a register"
keys Escape
wait_gone "Ins-Dodanie kodu"
keys Escape
wait_gone "Przedmioty obrotu"
leave_program
e2e_expect_end 0
echo "PASS"
