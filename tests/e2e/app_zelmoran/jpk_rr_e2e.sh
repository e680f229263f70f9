#!/usr/bin/env bash
# The JPK_FA_RR run from the menu on a fresh demo folder ("Jednolite pliki kontrolne",
# "JPK_FA_RR"). A purchase of agricultural goods from a farmer is made first (a goods receipt
# against the demo's foreign invoice kind, two items at the flat-rate 5 %). The run's parameter
# screen offers the purchase kinds; the kinds marked are kept for the branch and shown marked at
# the next run. The run reports the receipt as an RR invoice with its flat-rate lines (checked
# with an outside reader, python3-dbf, against the document's items); the demo holds no
# qualified signatures of the parties, which the form requires, so the error log names the
# invoice and no file is made. Esc on the screen then runs nothing.
# Usage: jpk_rr_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"
find_schemas
month="$(date +%Y%m)"

# From the main menu up to the run's parameter screen, the period the current month.
open_jpk_rr() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Down Down
  keys Enter
  wait_for "JPK_FA_RR"
  keys Home Down Down
  keys Enter
  wait_for "Chcesz wygenerować jednolity plik kontrolny JPK_FA_RR?"
  keys T
  wait_for "Okres raportowania"
  keys Down
  type_text "$month"
  keys C-w
  wait_for "Parametry generowania pliku JPK_FA_RR"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 "ZEL_SCHEMAS=$schemas"
new_purchase "RR 5/2026"
item A000005 10.00 4 5%   # the flat-rate VAT of 5 % (the demo's symbol "O")
item T000001 2.50 10 5%
keys C-w
finish_save
close_and_leave
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 "ZEL_SCHEMAS=$schemas"

# The parameters: every purchase kind offered marked.
open_jpk_rr
wait_for "Dokumenty RR:"
keys Down Down
keys Space
wait_for "Pz"
for _ in 1 2 3; do
  keys Space Down
done
keys Enter
wait_for "Pz |"
keys C-w
wait_for "Plik JPK_RR nie został utworzony." 60
keys Enter

log="$(find "$data" -ipath "*/JPKTMP_1/JPK_RR.err" | head -n 1)"
[ -n "$log" ] || e2e_fail "no error log"
"$PY" - "$data" "$month" "$log" <<'PY' || e2e_fail "the work tables do not hold the purchase"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf, glob
d, month, log = sys.argv[1], sys.argv[2], sys.argv[3]
heads = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852')
heads.open(dbf.READ_ONLY)
pz = [r for r in heads if not dbf.is_deleted(r) and r.dokument == 'Pz ' and r.aktualny
      and r.data_dok.strftime('%Y%m') == month]
assert len(pz) == 1, len(pz)
h = pz[0]
number = h.nr_dowodu.strip()  # as the document holds it and the screens show it
items = dbf.Table(d + '/POZYCJE.dbf', codepage='cp852')
items.open(dbf.READ_ONLY)
lines = sorted((r.nr_poz, r.ilosc, r.cena) for r in items
               if not dbf.is_deleted(r) and r.odnosnik == h.odnosnik and r.vat_symbol == 'O')
assert len(lines) == 2, lines
work = glob.glob(d + '/JPKTMP_1')[0]
inv = dbf.Table(glob.glob(work + '/RRFAKTUR.dbf')[0], codepage='cp852')
inv.open(dbf.READ_ONLY)
recs = [r for r in inv if not dbf.is_deleted(r)]
assert len(recs) == 1, len(recs)
f = recs[0]
assert f.p_4c1.strip() == number, (f.p_4c1, number)
assert f.rodzfa.strip() == 'VAT_RR', f.rodzfa
values = [round(q * c, 2) for _, q, c in lines]
assert abs(f.p_11_1 - sum(values)) < 0.005, (f.p_11_1, values)
assert abs(f.p_11_2 - sum(round(v * 5 / 100, 2) for v in values)) < 0.005, f.p_11_2
assert abs(f.p_12_1 - (h.wartosc + h.kw_podatku)) < 0.005, (f.p_12_1, h.wartosc)
wl = dbf.Table(glob.glob(work + '/RRWIERSZ.dbf')[0], codepage='cp852')
wl.open(dbf.READ_ONLY)
rows = [r for r in wl if not dbf.is_deleted(r)]
assert [round(r.p_8, 2) for r in rows] == values, ([r.p_8 for r in rows], values)
assert all(r.p_4c2.strip() == number and r.p_9 == 5 for r in rows)
text = open(log, encoding='utf-8').read()
assert 'Faktura RR ' + number in text and '(P_3A, P_3B)' in text, text
print('checked', number, values)
PY
[ -z "$(find "$data" -ipath "*/JPKTMP_1/JPK_RR_*.xml")" ] || e2e_fail "a file without signatures"
[ -n "$(find "$data" -ipath "*/MEM/RRJPK_1.xpf")" ] || e2e_fail "the chosen kinds were not kept"

# The next run shows the kinds marked; Esc runs nothing and says so.
wait_for "JPK_FA_RR"
keys Escape
wait_gone "JPK_MAG"
open_jpk_rr
wait_for "Pz |"
keys Escape
wait_for "Nie wybrano dokumentów uwzględnianych w JPK_FA_RR"
keys Enter
wait_gone "Nie wybrano dokumentów"
wait_for "JPK_MAG"
keys Escape
wait_gone "JPK_MAG"
leave_program
e2e_expect_end 0
echo "ok"
