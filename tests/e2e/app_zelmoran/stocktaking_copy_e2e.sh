#!/usr/bin/env bash
# A new count sheet filled by F7 from the stock register: every goods of the branch chosen in
# the selection generator, with the stock quantities, only the new ones; the sheet saved
# without its zero items. An outside reader (python3-dbf) checks that the saved stocktaking
# holds one item for each goods, warehouse and price of the branch's lots with a non-zero
# quantity whose goods card exists and is not a service, with the quantity of that lot, and
# that stock is unchanged.
# Usage: stocktaking_copy_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

before="$(stock_of A000005)"

# From the main menu to the entry $1 (1 the count sheet, 2 the emission, 3 its cancellation,
# 4 the printed count sheet).
# The submenu stays open after an entry returns.
stocktaking_entry() {
  wait_for "$MAIN_MENU"
  settled
  if ! on_screen "Arkusz spisu z natury"; then
    keys Home Down Down
    keys Enter
    wait_for "Usuwanie dokumentów"
    keys Home Down Down Down Down Down Down # the submenu after "Seryjne wystawianie"
    keys Enter
    wait_for "Arkusz spisu z natury"
  fi
  keys Home
  for ((i = 1; i < $1; i++)); do keys Down; done
  keys Enter
}

# Answers what comes on the screen, "text|keys" in the order looked for, until $1 is shown.
answer_until() {
  local until="$1" shot entry text key n
  shift
  for ((n = 0; n < 400; n++)); do
    e2e_look
    [[ $shot == *"$until"* ]] && return 0
    for entry in "$@"; do
      IFS='|' read -r text key <<<"$entry"
      if [[ $shot == *"$text"* ]]; then
        give_answer "$key" # several keys word split on purpose
        wait_gone "$text"
        break
      fi
    done
    [ -s "$work/rc.$S" ] && e2e_fail "the program ended"
    sleep 0.1
  done
  e2e_fail "not on the screen: $until"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1

stocktaking_entry 1
wait_for "Dokument: In"
for _ in 1 2 3 4; do keys Enter; sleep 0.3; done # kind, date, number, opening balance
wait_for "Czy dodać nową pozycję ?"
keys N
settled
keys F7
wait_for "Czy kopiować towary z aktualnej listy towarowej ?"
keys T
wait_for "Czy kopiować pole ILOŚĆ ?"
keys T
wait_for "Kopiowanie towarów na dokument inwentaryzacji"
settled
keys F10
wait_for "Określ sposób dodawania nowych towarów na dokument:"
keys T
wait_for "Liczba towarów na dokumencie:"
keys Enter
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
settled
save_count_sheet \
  "Czy zaksięgować|N" \
  "w opcji \"Emisja różnic inwentaryzacyjnych\" !|Enter"
[ "$(stock_of A000005)" = "$before" ] || e2e_fail "the save of the copied count moved stock"

for _ in 1 2 3; do # the submenus closed
  settled
  on_screen "═Wprowadzanie═" || break
  keys Escape
done
leave_program
e2e_expect_end 0

"$PY" - "$data" <<'PY' || e2e_fail "the saved stocktaking does not hold the lots of the branch"
import sys
import warehouse_checks as checks
data = sys.argv[1]
rows = [r for r in checks.table(data, 'STAN_MAG') if r.przeds == '0001' and r.zaklad == '1']
cards = {(r.material, int(r.magazyn)) for r in rows if r.filt == '11'}
lots = {}
for r in rows:
    if r.filt == '0 ' and r.grupa != 'u' and r.ilosc != 0 and (r.material, int(r.magazyn)) in cards:
        lots.setdefault((r.material.strip(), int(r.magazyn), round(float(r.cena), 2)), set()).add(
            float(r.ilosc))
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() == 'In']
assert len(heads) == 1, len(heads)
got = {}
for r in checks.table(data, 'POZYCJE'):
    if r.odnosnik == heads[0].odnosnik and r.nr_poz != '    0':
        key = (r.material.strip(), int(r.magazyn), round(float(r.cena), 2))
        assert key not in got, ('twice', key)
        got[key] = float(r.ilosc)
# Only new: two lots of the same goods, warehouse and price give one item (the first lot's).
assert lots and sorted(got) == sorted(lots), (sorted(got), sorted(lots))
for key, ilosc in got.items():
    assert ilosc in lots[key], (key, ilosc, lots[key])
PY
echo "ok"
