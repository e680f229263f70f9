#!/usr/bin/env bash
# The goods list's two bulk runs on the demo data folder, reached by their keys as the operator
# reaches them ("Kartoteki", "Przedmioty obrotu"): Alt+V changes the VAT rate of every goods card
# of the branch to 5% (typed, left with Enter), Ctrl+F9 gives every card the delivery mark 01
# (left with Enter). An outside reader (python3-dbf) then finds every card of enterprise 0001,
# branch 1 at the rate O with the mark 01 and its net prices as they were, every analytic record
# of the branch at the rate O with its mark as it was, and the other enterprise's table as it was.
# Usage: bulk_rate_gtu_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

PY=/usr/bin/python3
data="$(dirname "$(dirname "$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)")")"
[ -d "$data/P0001" ] || e2e_fail "no data folder of 0001"

# Every live record of both enterprises' STAN_MAG: table, record number, key, rate, prices, mark.
snapshot() {
  "$PY" - "$data" <<'PY'
import glob, os, sys, dbf
for folder in ('P0001', 'P0002'):
    path = [p for p in glob.glob(os.path.join(sys.argv[1], folder, '*'))
            if os.path.basename(p).lower() == 'stan_mag.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    for i, r in enumerate(t):
        if dbf.is_deleted(r):
            continue
        print(folder, i, r.przeds, r.zaklad.strip(), r.filt.replace(' ', '_'), r.material.strip(),
              r.magazyn, r.czy_brut, r.vat_symbol.strip() or '-', '%.2f' % r.cena1,
              '%.2f' % r.cena2, '%.2f' % r.cena3, r.oz_tow_gtu.strip() or '-', sep='|')
    t.close()
PY
}
snapshot >"$work/before.txt"
cards="$(grep -c '^P0001|[0-9]*|0001|1|11|' "$work/before.txt" || true)"
[ "$cards" -gt 0 ] || e2e_fail "the demo has no goods cards of 0001/1"
grep -q '^P0001|[0-9]*|0001|1|11|.*|True|' "$work/before.txt" &&
  e2e_fail "the demo has gross-priced cards: the price check below expects net prices only"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home
for _ in 1 2 3 4 5 6 7 8; do keys Down; done # Kartoteki
keys Enter
wait_for "Przedmioty obrotu"
keys Enter
wait_for "Lista przedmiotów obrotu"
settled

# Alt+V: no condition, F10 runs; 5% typed and left with Enter; yes to the question.
keys M-v
generator_shown 30
settled
keys F10
wait_for "Nowa stawka VAT:"
settled
type_text "5%"
keys Enter
wait_for "Chcesz przeprowadzić konwersję stawek VAT?"
keys T
wait_for "Liczba towarów, którym zmieniono stawki: $cards" 60
keys Enter
leave_generator
wait_for "Lista przedmiotów obrotu"
settled

# Ctrl+F9: no condition, F10 runs; the mark one step on from none (01), left with Enter; yes.
keys C-F9
generator_shown 30
settled
keys F10
wait_for "Oznaczenie:"
settled
keys Right
wait_for "01: Napoje alkoholowe"
keys Enter
wait_for "Zapisać oznaczenie dostawy wybranym towarom?"
keys T
wait_for "Liczba towarów, którym zmieniono oznaczenie: $cards" 60
keys Enter
leave_generator
wait_for "Lista przedmiotów obrotu"
settled
keys Escape
for ((i = 0; i < 60; i++)); do
  if ! on_screen "Lista przedmiotów obrotu"; then break; fi
  if on_screen "Czy kontynuować przegląd ?"; then keys n; break; fi
  sleep 0.05
done
wait_gone "Lista przedmiotów obrotu"
wait_for "Przedmioty obrotu"
keys Escape
leave_program
e2e_expect_end 0

snapshot >"$work/after.txt"
"$PY" - "$work/before.txt" "$work/after.txt" <<'PY' || e2e_fail "the rates or marks are wrong"
import sys
def rows(path):
    return {tuple(l.split('|')[:2]): l.rstrip('\n').split('|') for l in open(path)}
before, after = rows(sys.argv[1]), rows(sys.argv[2])
assert before.keys() == after.keys(), 'records came or went'
cards = lots = 0
for k, b in before.items():
    a = after[k]
    assert a[:8] == b[:8], ('a key or stock changed', b, a)
    if b[0] == 'P0001' and b[2:4] == ['0001', '1']:
        assert a[8] == 'O', ('the rate was not changed', b, a)
        assert a[9:12] == b[9:12], ('a net price changed', b, a)
        if b[4] == '11':
            assert a[12] == '01', ('the mark was not given', b, a)
            cards += 1
        else:
            assert a[12] == b[12], ('an analytic record got a mark', b, a)
            lots += 1
    else:
        assert a == b, ('a record of another enterprise or branch changed', b, a)
assert cards > 0 and lots > 0
print('cards', cards, 'analytic', lots)
PY
echo ok
