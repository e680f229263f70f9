#!/usr/bin/env bash
# A cash register's price list filled with all goods at once, on a fresh demo folder: a Novitus
# register for the resident link is added in the device register; "Cennik urządzenia
# fiskalnego" opens its empty list, which asks how to fill it; " Indywidualny " opens the goods
# list at once, and Ctrl+Enter there ("Wybór wszystkich", confirmed) takes every goods card of
# the branch that has a PLU, in PLU order. The list is left with Esc (nothing sent). An outside reader
# (python3-dbf) then finds in the list being prepared (the process's work table) one entry per
# goods card of the branch with a PLU, each with its card's PLU and fiscal name.
# Usage: register_price_list_all_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

started_with_novitus_register "$data"

register_price_list_of_all_goods
keys Escape
wait_gone "Cennik towarowy"
wait_for "Konfiguracja urządzeń fiskalnych"
keys Escape
wait_gone "Konfiguracja urządzeń fiskalnych"
leave_program
e2e_expect_end 0

# The list being prepared is the process's work table (its name ends in "f"), kept after the run.
"$PY" - "$data" "$work" <<'PY' || e2e_fail "the register's price list does not hold every goods item"
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, work = sys.argv[1], sys.argv[2]
lists = []
for path in glob.glob(work + '/**/*', recursive=True):
    if path.lower().endswith('f.dbf') and os.path.isfile(path):
        t = dbf.Table(path, codepage='cp852')
        t.open()
        if 'dopis' in t.field_names and 'rodz_ceny' in t.field_names:
            lists.append(t)
assert len(lists) == 1, [t.filename for t in lists]
s = dbf.Table(data + '/STAN_MAG.dbf', codepage='cp852')
s.open()
cards = sorted((r.plu.strip(), r.nazwa_fis.strip()) for r in s
               if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1'
               and r.filt.strip() == '11' and r.plu.strip())
assert len(cards) > 1, cards
got = sorted((r.plu.strip(), r.nazwa.strip()) for r in lists[0]
             if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1')
assert got == cards, (len(got), len(cards), got[:3], cards[:3])
PY
echo "ok"
