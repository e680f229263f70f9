#!/usr/bin/env bash
# The payment date of a new purchase is the one its operator types: on the continued page of
# the additional data ("Dane dodatkowe (cd.)", its "Data zapłaty:" line) the operator types
# yesterday's date in place of the proposed today and saves with no payment made. An outside
# reader (python3-dbf) then finds the header dated paid on the day typed and no payment in
# PLATNOSC. The next purchase of the same run (Tak to "Czy wprowadzanie nowego dokumentu ?"),
# and a purchase of a run opened afresh, their pages accepted as proposed, carry no payment
# date: nobody gave one.
# Usage: warehouse_payment_date_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

typed="$(date -d yesterday +%d%m%Y)"
want="$(date -d yesterday +%Y%m%d)"

# The continued page: the cursor taken down to the payment date (the sale date may be shown
# only), the date typed over the proposed one, the page accepted.
type_payment_date() {
  local row n
  settled
  row="$(screen | grep -n "Data zapłaty:" | head -1 | cut -d: -f1)"
  [ -n "$row" ] || e2e_fail "the continued page has no payment date: $(screen)"
  row=$((row - 1))
  for ((n = 0; n < 4; n++)); do
    [ "$(cursor_at | cut -d, -f1)" = "$row" ] && break
    keys Down
    settled
  done
  [ "$(cursor_at | cut -d, -f1)" = "$row" ] || e2e_fail "the cursor never reached the payment date"
  type_text "$typed"
  keys Enter
  settled
  accept_data_page
}
PROPOSED=("${SAVE_ANSWERS[@]}")
for i in "${!SAVE_ANSWERS[@]}"; do
  [[ ${SAVE_ANSWERS[$i]} == "═Dane dodatkowe (cd.)═|"* ]] &&
    SAVE_ANSWERS[$i]="═Dane dodatkowe (cd.)═|@type_payment_date"
done

# The first purchase asks for a further document, answered Tak: the editor's next document.
for i in "${!SAVE_ANSWERS[@]}"; do
  [[ ${SAVE_ANSWERS[$i]} == "Czy wprowadzanie nowego dokumentu ?|"* ]] &&
    SAVE_ANSWERS[$i]="Czy wprowadzanie nowego dokumentu ?|T|!"
done

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_purchase "FZ 81/2026"
item A000005 10.00 4
keys C-w
finish_save "F2-Dokum.,F2/F3/F4-Kontrahent"
# The next purchase of the run, every proposal of the save accepted.
SAVE_ANSWERS=("${PROPOSED[@]}")
purchase_header "FZ 83/2026"
item A000005 10.00 2
keys C-w
finish_save
# The second purchase with every proposal of the save accepted.
SAVE_ANSWERS=("${PROPOSED[@]}")
new_document_menu
keys Z Enter
purchase_header "FZ 82/2026"
item A000005 10.00 1
keys C-w
finish_save
close_and_leave

"$PY" - "$data" "$want" <<'PY' || e2e_fail "the headers do not carry the payment dates given"
import sys
import warehouse_checks as checks
data, want = sys.argv[1], sys.argv[2]
heads = {r.nr_obcego.strip(): r for r in checks.table(data, 'NAGLOWEK')
         if r.dokument.strip() == 'Pz' and r.nr_obcego.strip() in ('FZ 81/2026', 'FZ 82/2026', 'FZ 83/2026')}
assert sorted(heads) == ['FZ 81/2026', 'FZ 82/2026', 'FZ 83/2026'], sorted(heads)
typed = heads['FZ 81/2026'].data_zapl
assert typed is not None and typed.strftime('%Y%m%d') == want, (typed, want)
for nr in ('FZ 82/2026', 'FZ 83/2026'):
    assert heads[nr].data_zapl is None, (nr, heads[nr].data_zapl)
paid = [r for r in checks.table(data, 'PLATNOSC')
        if r.nr_dowodu.strip() in ('FZ 81/2026', 'FZ 82/2026', 'FZ 83/2026')]
assert not paid, paid
PY
echo "ok"
