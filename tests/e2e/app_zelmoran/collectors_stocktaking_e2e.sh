#!/usr/bin/env bash
# A collector's data into a stocktaking, on a fresh demo folder: a C8000 with application 7
# ("Inwentaryzacja z cenami", the second data layout) is added in the register, and its data
# file counts 130 of A000005 at 112.06 (132 on stock). The stocktaking sheet the application
# opens gets the count as its line and is saved; an outside reader (python3-dbf) finds the
# line in the saved sheet and the stock unchanged (until the differences are emitted).
# Usage: collectors_stocktaking_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"
source "$(dirname "$0")/collectors_e2e_lib.sh"

collector_loader DANE11_1.txt 'TOWAR:,A000005,112.06,130\r\n'
before="$(stock_of A000005)"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
collector_added "Inwentaryzacja z cenami" 6 # application 7
collector_download
wait_for "Dokument: In"
for _ in 1 2 3 4; do keys Enter; sleep 0.3; done # kind, date, number, opening balance
wait_for "Magazyny"
keys Enter # warehouse 1
wait_for "Wybierz sposób wprowadzania analityk"
keys Enter # "Wg ceny", preselected: the count at its collected price
wait_for "RAZEM WARTOŚĆ:          14 567.80"
keys C-w
for ((n = 0; n < 400; n++)); do
  on_screen "Wybór opcji" && break
  for entry in "Czy zapisać dane ?|T" "Czy dokonać sumowania powtarzających się pozycji ?|N" \
    "Czy pomijać przy zapisie zerowe pozycje ?|T" "═Pierwszy format dokumentu═|Enter" \
    "Informacje dodatkowe|C-w" "Liczba egzemplarzy|Escape" "Urządzenie wyjściowe|Escape" \
    "Czy zaksięgować|N" "w opcji \"Emisja różnic inwentaryzacyjnych\" !|Enter" \
    "Czy wprowadzanie nowego dokumentu ?|N"; do
    IFS='|' read -r text key <<<"$entry"
    if on_screen "$text"; then
      give_answer "$key"
      wait_gone "$text"
      break
    fi
  done
  [ -s "$work/rc.$S" ] && e2e_fail "the program ended"
  sleep 0.1
done
collector_left

[ "$(stock_of A000005)" = "$before" ] || e2e_fail "the stocktaking moved stock: $(stock_of A000005)"
"$PY" - "$data" <<'PY' || e2e_fail "the stocktaking does not hold the count"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data = sys.argv[1]
heads = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
heads.open()
inw = max((r for r in heads if not dbf.is_deleted(r) and r.dokument.strip() == 'In'),
          key=lambda r: r.odnosnik)
items = dbf.Table(data + '/POZYCJE.dbf', codepage='cp852')
items.open()
got = [(r.material.strip(), round(r.cena, 2), r.ilosc) for r in items
       if not dbf.is_deleted(r) and r.odnosnik == inw.odnosnik]
assert got == [('A000005', 112.06, 130.0)], got
PY
echo "ok"
