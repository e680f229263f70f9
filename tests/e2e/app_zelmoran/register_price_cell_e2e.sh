#!/usr/bin/env bash
# The price typed in its cell of a cash register's price list, on a fresh demo folder: a Novitus
# register added in the device register, its empty list filled with every goods item at once
# (Ctrl+Enter in the goods list). Enter on the price column of the first entry opens the price
# over the whole cell: the row reads as it did, no digits of the cell left beside the field. A
# digit typed and given up with Esc leaves the row drawn again at once as it was. An outside
# reader (python3-dbf) then finds no entry holding the digit given up.
# Usage: register_price_cell_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

started_with_novitus_register "$data"

register_price_list_of_all_goods
settled

# The price column (the third) of the first entry.
keys Right Right
settled
screen >"$work/before.txt"
keys Enter
settled
screen >"$work/open.txt"
row="$(cursor_at | cut -d' ' -f1)"
keys 5
settled
keys Escape
settled
screen >"$work/after.txt"

"$PY" - "$row" "$work" <<'PY' || e2e_fail "the price cell is not edited over its whole width"
import sys
row, work = int(sys.argv[1]), sys.argv[2]
before, opened, after = (open(work + '/' + n + '.txt').read().split('\n')
                         for n in ('before', 'open', 'after'))
assert any(c.isdigit() for c in before[row]), before[row]
assert opened[row] == before[row], (before[row], opened[row])
assert after[row] == before[row], (before[row], after[row])
PY

keys Escape
wait_gone "Cennik towarowy"
wait_for "Konfiguracja urządzeń fiskalnych"
keys Escape
wait_gone "Konfiguracja urządzeń fiskalnych"
leave_program
e2e_expect_end 0

"$PY" - "$work" <<'PY' || e2e_fail "a price given up with Esc was stored"
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
lists = []
for path in glob.glob(sys.argv[1] + '/**/*', recursive=True):
    if path.lower().endswith('f.dbf') and os.path.isfile(path):
        t = dbf.Table(path, codepage='cp852')
        t.open()
        if 'dopis' in t.field_names and 'rodz_ceny' in t.field_names:
            lists.append(t)
assert len(lists) == 1, [t.filename for t in lists]
prices = [r.cena for r in lists[0] if not dbf.is_deleted(r)]
assert prices and 5 not in prices, prices
PY
echo "ok"
