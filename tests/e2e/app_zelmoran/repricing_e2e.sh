#!/usr/bin/env bash
# The repricing of a goods group from the main menu ("Kartoteki", "Przecena towarów na
# magazynie") on the demo data folder: the rounding table set to one range rounding to 0.10 in
# its editor (F7), the goods of the type "Materiał" chosen by a condition, sale price 1 raised by
# 10 % from the sale prices with the goods table locked, the review written into the warehouses
# (F2) and its report printed to a file. An outside reader (python3-dbf) then finds sale price 1
# of every goods card of that type raised and rounded, every other price and card as it was, no
# lot record changed, and the report with its total and counts.
# Usage: repricing_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

PY=/usr/bin/python3
folder="$(dirname "$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)")"
[ -d "$folder" ] || e2e_fail "no data folder of 0001"

# Every live record of STAN_MAG as record number, kind, goods code, type and the three prices.
snapshot() {
  "$PY" - "$folder" <<'PY'
import glob, os, sys, dbf
path = [p for p in glob.glob(os.path.join(sys.argv[1], '*'))
        if os.path.basename(p).lower() == 'stan_mag.dbf'][0]
t = dbf.Table(path, codepage='cp852')
t.open(dbf.READ_ONLY)
for i, r in enumerate(t):
    if dbf.is_deleted(r):
        continue
    print(i, r.przeds, r.zaklad.strip(), r.filt.replace(' ', '_'), r.material.strip(), r.grupa,
          '%.2f' % r.cena1, '%.2f' % r.cena2, '%.2f' % r.cena3, sep='|')
PY
}
snapshot >"$work/before.txt"
grep -q '|0001|1|11|[^|]*|m|' "$work/before.txt" || e2e_fail "the demo has no goods of the type m"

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

# The rounding table: its one default range edited in place to the step 0.10, then saved.
keys F7
wait_for "Zakres cen od"
settled
keys Enter
settled
keys Enter Enter
keys Space
wait_for "0.10"
keys C-w
settled
keys C-w
wait_for "Chcesz zapamiętać parametry zaokrągleń ?"
keys T
for ((i = 0; i < 40; i++)); do
  if on_screen "zapamiętane !"; then keys Enter; break; fi
  if on_screen_any "${GENERATOR_HELP[@]}"; then break; fi
  sleep 0.05
done
generator_shown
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
keys Enter Space Enter
settled
type_text "10"
keys Enter
settled
keys C-w
wait_for "Chcesz dokonać przeceny towarów ?"
keys T
wait_for "Blokować bazę towarową ?"
keys T

# The review: written into the warehouses, then the report printed to a file.
wait_for "Wykaz przecenionych towarów" 60
wait_for "│ c.1  │"
settled
# The description column, with the run's total under it.
keys Right Right Right Right Right
wait_for "Wartość przeceny:"
settled
keys F2
wait_for "Uruchomienie tej opcji spowoduje nieodwracalną"
keys T
wait_for "Wydrukować raport z przebiegu przeceny?" 60
keys T
wait_for "Urządzenie wyjściowe"
choose_file_device "PRZECENA.TXT"
report="$rep/PRZECENA.TXT"
for ((i = 0; i < 200; i++)); do
  [ -s "$report" ] && break
  sleep 0.05
done
[ -s "$report" ] || e2e_fail "no report file"
wait_for "Wykaz przecenionych towarów"
settled
keys Escape
for ((i = 0; i < 40; i++)); do
  if on_screen "Czy kontynuować przegląd ?"; then keys n; break; fi
  if ! on_screen "Wykaz przecenionych towarów"; then break; fi
  sleep 0.05
done
wait_gone "Wykaz przecenionych towarów"
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
generator_gone
wait_for "Zerowanie ilości zdjętych" # back in the submenu
keys Escape
wait_gone "Zerowanie ilości zdjętych"
leave_program
e2e_expect_end 0

snapshot >"$work/after.txt"
"$PY" - "$work/before.txt" "$work/after.txt" "$report" <<'PY' || e2e_fail "the prices or the report are wrong"
import sys
from decimal import Decimal, ROUND_HALF_UP
def rows(path):
    out = {}
    for line in open(path):
        rec, przeds, zaklad, filt, material, grupa, c1, c2, c3 = line.rstrip('\n').split('|')
        out[rec] = (przeds, zaklad, filt, material, grupa, Decimal(c1), Decimal(c2), Decimal(c3))
    return out
before, after = rows(sys.argv[1]), rows(sys.argv[2])
assert before.keys() == after.keys(), 'records came or went'
def r(x, places):
    return x.quantize(Decimal(places), rounding=ROUND_HALF_UP)
repriced = 0
for rec, b in before.items():
    a = after[rec]
    assert a[:5] == b[:5], (rec, b, a)
    assert a[6:] == b[6:], ('prices 2 and 3 changed', rec, b, a)
    if b[:3] == ('0001', '1', '11') and b[4] == 'm':
        want = r(b[5] + r(b[5] * Decimal(10) / 100, '0.01'), '0.1')
        assert a[5] == want, (rec, b[5], a[5], want)
        repriced += a[5] != b[5]
    else:
        assert a[5] == b[5], ('an unchosen card changed', rec, b, a)
assert repriced > 0
text = open(sys.argv[3], encoding='cp852', errors='replace').read()
assert 'Przecena towarów w magazynach z dnia:' in text, text[:400]
assert 'Rodzaj przeceny:  Procentowa zmiana ceny' in text, text[:800]
assert 'Procent 1: 10.00%, procent 2: 0.00%, procent 3: 0.00%' in text
assert 'Suma przeceny:' in text
assert 'Liczba towarów, którym zmieniono cenę: %6d' % repriced in text, text[-800:]
PY
echo ok
