#!/usr/bin/env bash
# The VAT-rate change of a goods group from the main menu ("Kartoteki", "Zmiana stawek VAT w
# magazynach") on the demo data folder: the goods of the type "Materiał" chosen by a condition,
# their rate changed from 23% to 8% with the gross prices kept (the net prices recomputed), the
# goods table locked, the review written into the warehouses (F2). An outside reader
# (python3-dbf) then finds every goods card of that type with the rate T and three net prices
# that give the old gross prices at 8%, and every other record of STAN_MAG as it was.
# Usage: vat_change_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

PY=/usr/bin/python3
folder="$(dirname "$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)")"
[ -d "$folder" ] || e2e_fail "no data folder of 0001"

# Every live record of STAN_MAG as record number, kind, goods code, type, rate and prices.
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
          r.magazyn, '%.2f' % r.cena, '%.3f' % r.ilosc, r.czy_brut, r.vat_symbol.strip() or '-',
          '%.2f' % r.cena1, '%.2f' % r.cena2, '%.2f' % r.cena3, sep='|')
PY
}
snapshot >"$work/before.txt"
grep -q '|0001|1|11|[^|]*|m|.*|False|S|' "$work/before.txt" ||
  e2e_fail "the demo has no net-priced goods of the type m at 23%"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home
for _ in 1 2 3 4 5 6 7 8; do keys Down; done # Kartoteki
keys Enter
wait_for "Zmiana stawek VAT w magazynach"
for _ in 1 2 3 4 5 6 7 8; do keys Down; done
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

vat_change_to_8_netto

# The review: written into the warehouses; the report not printed.
wait_for "Wykaz towarów do zmiany stawki VAT" 60
settled
keys F2
for ((i = 0; i < 100; i++)); do
  if on_screen "Chcesz dokonać zmiany stawki VAT towarów ?"; then keys T; break; fi
  if on_screen "Sposób działania"; then keys Home Enter; break; fi
  sleep 0.05
done
wait_for "Wydrukować raport zmiany stawki VAT?" 60
keys n
wait_for "Wykaz towarów do zmiany stawki VAT"
settled
keys Escape
for ((i = 0; i < 60; i++)); do
  if on_screen "Czy mimo to chcesz opuścić przegląd ?"; then keys T; break; fi
  if on_screen "Czy kontynuować przegląd ?"; then keys n; break; fi
  if ! on_screen "Wykaz towarów do zmiany stawki VAT"; then break; fi
  sleep 0.05
done
wait_gone "Wykaz towarów do zmiany stawki VAT"
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
generator_gone
wait_for "Zerowanie ilości zdjętych" # back in the submenu
keys Escape
wait_gone "Zerowanie ilości zdjętych"
leave_program
e2e_expect_end 0

snapshot >"$work/after.txt"
"$PY" - "$work/before.txt" "$work/after.txt" <<'PY' || e2e_fail "the rates or prices are wrong"
import sys
from decimal import Decimal, ROUND_HALF_UP
def rows(path):
    out = {}
    for line in open(path):
        f = line.rstrip('\n').split('|')
        out[f[0]] = (tuple(f[1:10]), f[10], tuple(Decimal(x) for x in f[11:14]))
    return out
before, after = rows(sys.argv[1]), rows(sys.argv[2])
assert before.keys() == after.keys(), 'records came or went'
def r2(x):
    return x.quantize(Decimal('0.01'), rounding=ROUND_HALF_UP)
changed = 0
for rec, (bk, bv, bp) in before.items():
    ak, av, ap = after[rec]
    assert ak == bk, ('a card changed its key or stock', rec, bk, ak)
    przeds, zaklad, filt, material, grupa = bk[:5]
    if (przeds, zaklad, filt, grupa) == ('0001', '1', '11', 'm'):
        assert av == 'T', ('the rate was not changed', rec, bv, av)
        for old, new in zip(bp, ap):
            gross = old + r2(old * Decimal(23) / 100)
            want = gross - r2(gross * Decimal(8) / Decimal(108))
            assert abs(new - want) <= Decimal('0.01'), (rec, material, old, new, want)
            assert abs(r2(new * Decimal('1.08')) - gross) <= Decimal('0.02'), (rec, gross, new)
        changed += 1
    else:
        assert (av, ap) == (bv, bp), ('an unchosen card changed', rec, bk, bv, bp, av, ap)
assert changed > 0
print('changed', changed)
PY
echo ok
