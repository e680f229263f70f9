#!/usr/bin/env bash
# The stock register maintenance from the main menu ("Kartoteki") on the demo data folder, kept
# with price history: "Kontrola stanów magazynowych" run for the lot records (every lot of the
# demo has its goods card: none found) and for the goods cards (the services have no lots: each
# listed in the review, which is left without deleting), then "Usuwanie nieużywanych analityk"
# (every lot of the demo holds a quantity: none removed, the report counts the cards and lots).
# An outside reader (python3-dbf) then finds STAN_MAG as it was, record for record.
# Usage: stock_maintenance_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

PY=/usr/bin/python3
folder="$(dirname "$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)")"
[ -d "$folder" ] || e2e_fail "no data folder of 0001"

# Every record of STAN_MAG (deleted ones marked) with its key, price, stock and prices.
snapshot() {
  "$PY" - "$folder" <<'PY'
import glob, os, sys, dbf
path = [p for p in glob.glob(os.path.join(sys.argv[1], '*'))
        if os.path.basename(p).lower() == 'stan_mag.dbf'][0]
t = dbf.Table(path, codepage='cp852')
t.open(dbf.READ_ONLY)
def n(x, places):
    return '-' if x is None else '%.*f' % (places, x)
for i, r in enumerate(t):
    print(i, dbf.is_deleted(r), r.przeds, r.zaklad.strip(), r.filt.replace(' ', '_'),
          r.material.strip(), r.magazyn, r.grupa, n(r.cena, 2), n(r.ilosc, 3), n(r.zdjety, 3),
          n(r.cena1, 2), sep='|')
PY
}
snapshot >"$work/before.txt"
# The demo as the checks expect it: each lot of a card with a price and a quantity, and
# cards without lots (the services).
"$PY" - "$work/before.txt" >"$work/expected.txt" <<'PY' || e2e_fail "the demo is not as expected"
import sys
cards, lots = set(), set()
for line in open(sys.argv[1]):
    rec, deleted, przeds, zaklad, filt, material, mag, grupa, cena, ilosc = line.split('|')[:10]
    if deleted == 'True' or (przeds, zaklad) != ('0001', '1'):
        continue
    if filt == '11':
        cards.add((material, mag))
    else:
        assert float(cena) != 0 and float(ilosc) != 0, line
        lots.add((material, mag))
assert lots <= cards and cards - lots
bare = sorted(cards - lots)
print(len(cards), sum(1 for _ in open(sys.argv[1]) if '|0001|1|0_|' in _ and '|False|' in _),
      len(bare), bare[0][0])
PY
read -r n_cards n_lots n_bare first_bare <"$work/expected.txt"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home
for _ in 1 2 3 4 5 6 7 8; do keys Down; done # Kartoteki
keys Enter
wait_for "Kontrola stanów magazynowych"
for _ in 1 2 3 4 5 6 7 8 9; do keys Down; done

# The lot records: each has its goods card.
keys Enter
wait_for "Czy dokonać kontroli stanów magazynowych ?"
wait_for "Analitycznych"
keys Enter
wait_for "Kontrola analitycznych stanów została zakończona." 60
wait_for "Ilość rekordów analitycznych nie posiadających syntetyki 0 !"
keys Enter
wait_gone "Kontrola analitycznych stanów została zakończona."
wait_for "Zerowanie ilości zdjętych"
settled

# The goods cards: the services have no lots, listed in the review.
keys Enter
wait_for "Czy dokonać kontroli stanów magazynowych ?"
wait_for "Syntetycznych"
keys Right Enter
wait_for "Kontrola syntetycznych stanów została zakończona." 60
wait_for "Ilość rekordów syntetycznych nie posiadających analityki $n_bare !"
keys Enter
wait_for "Dla poniższych towarów brak analityki"
wait_for "$first_bare"
settled
keys Escape
for ((i = 0; i < 60; i++)); do
  if on_screen "Czy kontynuować przegląd ?"; then keys n; break; fi
  if ! on_screen "Dla poniższych towarów brak analityki"; then break; fi
  sleep 0.05
done
wait_gone "Dla poniższych towarów brak analityki"
wait_for "Zerowanie ilości zdjętych"
settled

# The removal of unused lots: none of the demo is unused.
keys Down Enter
wait_for "Chcesz usunąć niewykorzystywane analityki ?"
keys T
wait_for "Raport z przebiegu kasowania" 60
screen >"$work/removal.txt"
keys Enter
wait_gone "Raport z przebiegu kasowania"
wait_for "Zerowanie ilości zdjętych"
keys Escape
wait_gone "Zerowanie ilości zdjętych"
leave_program
e2e_expect_end 0

grep -qE "Liczba towarów: +$n_cards( |$)" "$work/removal.txt" || e2e_fail "the count of cards"
grep -qE "Liczba usuniętych analityk: +0( |$)" "$work/removal.txt" || e2e_fail "lots removed"
grep -qE "Liczba pozostałych analityk: +$n_lots( |$)" "$work/removal.txt" ||
  e2e_fail "the count of lots left"
snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >&2 || e2e_fail "STAN_MAG changed"
echo ok
