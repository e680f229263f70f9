#!/usr/bin/env bash
# The repricing of the goods of one type by 5 % on all three sale prices, on the demo data
# folder: the review's report printed on trial (F6, before the prices are written) and again once
# they are written (F2), each to the file name it proposes. The three price levels price the same
# stock, so under "Suma przeceny:" (the rises of the three levels added) each printout gives the
# rise of each level alone; the trial printout proposes a name of its own, so the final one does
# not take its place. An outside reader (python3-dbf) reads the prices and quantities before and
# after, and the sums are worked out from them: per level, the new value at the quantity on hand
# less the old one, each rounded to the grosz.
# Usage: repricing_levels_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

PY=/usr/bin/python3
folder="$(dirname "$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)")"
[ -d "$folder" ] || e2e_fail "no data folder of 0001"

# The goods cards of branch 1: goods code, type, quantity and the three prices.
snapshot() {
  "$PY" - "$folder" <<'PY'
import glob, os, sys, dbf
path = [p for p in glob.glob(os.path.join(sys.argv[1], '*'))
        if os.path.basename(p).lower() == 'stan_mag.dbf'][0]
t = dbf.Table(path, codepage='cp852')
t.open(dbf.READ_ONLY)
for r in t:
    if dbf.is_deleted(r) or (r.przeds, r.zaklad.strip(), r.filt) != ('0001', '1', '11'):
        continue
    print(r.material.strip(), r.magazyn, r.grupa, repr(r.ilosc), '%.2f' % r.cena1,
          '%.2f' % r.cena2, '%.2f' % r.cena3, sep='|')
PY
}
snapshot >"$work/before.txt"

# A printout of the review to the file name it proposes, which must hold $1; the name is kept
# in `printed`.
print_to_proposed_file() {
  wait_for "Urządzenie wyjściowe"
  keys Down Down Enter
  wait_for "Nazwa pliku:"
  settled
  printed="$(screen | grep -o 'PRZECENA_TOWAROW[A-Z0-9_]*\.TXT' | head -n 1)"
  case "$printed" in *"$1"*) ;; *) e2e_fail "the printout proposes \"$printed\", not a name with $1" ;; esac
  keys Enter
  for ((i = 0; i < 200; i++)); do
    [ -s "$rep/$printed" ] && break
    sleep 0.05
  done
  [ -s "$rep/$printed" ] || e2e_fail "no report file $printed"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home
for _ in 1 2 3 4 5 6 7 8; do keys Down; done # Kartoteki
keys Enter
wait_for "Przecena towarów na magazynie"
for _ in 1 2 3 4 5 6 7; do keys Down; done
keys Enter
generator_shown 30
settled

# The condition: the type (row 7 of the columns) is "Materiał".
for _ in 1 2 3 4 5 6; do keys Down; done
keys Enter
wait_for "Towar h."
keys Home Enter
wait_for "= m"
settled

keys F10
wait_for "Czy zmienić ceny wybranych towarów?"
keys T
wait_for "Wybierz sposób przeceny"
keys Enter
wait_for "Procentowe przeliczenie cen - parametry"
settled
keys Enter
for _ in 1 2 3; do
  keys Space Enter
  settled
  type_text "5"
  keys Enter
  settled
done
keys C-w
wait_for "Chcesz dokonać przeceny towarów ?"
keys T
wait_for "Blokować bazę towarową ?"
keys T

wait_for "Wykaz przecenionych towarów" 60
wait_for "│ c.3  │"
settled
keys F6
wait_for "Chcesz wydrukować raport z przebiegu przeceny ?"
keys T
print_to_proposed_file PROBNY
trial="$printed"
wait_for "Wykaz przecenionych towarów"
settled
keys F2
wait_for "Uruchomienie tej opcji spowoduje nieodwracalną"
keys T
wait_for "Wydrukować raport z przebiegu przeceny?" 60
keys T
print_to_proposed_file PRZECENA_TOWAROW_
final="$printed"
[ "$final" != "$trial" ] || e2e_fail "the final printout took the trial's name $trial"
wait_for "Wykaz przecenionych towarów"
settled
keys Escape
for ((i = 0; i < 40; i++)); do
  if on_screen "Czy kontynuować przegląd ?"; then keys n; break; fi
  if ! on_screen "Wykaz przecenionych towarów"; then break; fi
  sleep 0.05
done
wait_gone "Wykaz przecenionych towarów"
leave_generator
generator_gone
wait_for "Zerowanie ilości zdjętych"
keys Escape
wait_gone "Zerowanie ilości zdjętych"
leave_program
e2e_expect_end 0

snapshot >"$work/after.txt"
"$PY" - "$work/before.txt" "$work/after.txt" "$rep/$trial" "$rep/$final" <<'PY' || e2e_fail "the prices or the report's sums are wrong"
import re, sys
from decimal import Decimal, ROUND_HALF_UP
def rows(path):
    out = {}
    for line in open(path):
        material, magazyn, grupa, ilosc, *prices = line.rstrip('\n').split('|')
        out[(material, magazyn)] = (grupa, Decimal(ilosc), [Decimal(p) for p in prices])
    return out
def grosz(x):
    return x.quantize(Decimal('0.01'), rounding=ROUND_HALF_UP)
before, after = rows(sys.argv[1]), rows(sys.argv[2])
rise = [Decimal(0)] * 3
for key, (grupa, ilosc, old) in before.items():
    new = after[key][2]
    if grupa != 'm':
        assert new == old, ('an unchosen card changed', key, old, new)
        continue
    for i in range(3):
        want = old[i] + grosz(old[i] * 5 / 100)
        assert new[i] == want, (key, i + 1, old[i], new[i], want)
        rise[i] += grosz(new[i] * ilosc) - grosz(old[i] * ilosc)
assert all(r > 0 for r in rise), rise
for path in sys.argv[3:]:
    text = open(path, encoding='cp852', errors='replace').read()
    def amount(label):
        m = re.search(re.escape(label) + r'\s+(-?\d+\.\d\d)', text)
        assert m, (label, path, text[-600:])
        return Decimal(m.group(1))
    assert amount('Suma przeceny:') == sum(rise), (path, amount('Suma przeceny:'), rise)
    for i in range(3):
        assert amount('w tym cena %d:' % (i + 1)) == rise[i], (path, i + 1, rise[i])
assert '(Wydruk próbny)' in open(sys.argv[3], encoding='cp852').read()
assert '(Wydruk próbny)' not in open(sys.argv[4], encoding='cp852').read()
PY
echo ok
