#!/usr/bin/env bash
# A move's window of additional data asks what the move's print format prints: the demo's move
# (3 A000005 from warehouse 1 to warehouse 2) is printed with the warehouse documents' format,
# which carries the document's date and the seller's address but no code of a datum the window
# asks and none of the brewery's document data (the order number, the sales representative's
# first name, surname and id). So the save opens no "Dane dodatkowe" (a move is no sale: no
# tax-obligation date), where it asked three of the four as if the date and the address were
# they. An outside reader (python3-dbf) then finds the
# brewery's four data as columns of the headers and the move stored with them empty.
# Usage: warehouse_move_data_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

shown=""
# The window as the move's save opens it, kept, then accepted as proposed.
read_data_window() {
  settled
  shown="$(screen)"
  accept_data_window
}
for i in "${!SAVE_ANSWERS[@]}"; do
  [[ ${SAVE_ANSWERS[$i]} == "═Dane dodatkowe═|"* ]] &&
    SAVE_ANSWERS[$i]="═Dane dodatkowe═|@read_data_window"
done

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_move 1 2
internal_item A000005 112.06 3
keys C-w
finish_save
close_and_leave

# The window's rows, when it was opened: the lines between its title and its bottom frame,
# inside its frame.
if [ -n "$shown" ]; then
  rows="$("$PY" -c '
import sys
lines = sys.stdin.read().split("\n")
top = next(i for i, l in enumerate(lines) if "═Dane dodatkowe═" in l)
left = lines[top].index("╔")
for l in lines[top + 1:]:
    if l[left] == "╚":
        break
    row = l[left + 1:l.index("║", left + 1)].strip()
    if row:
        print(row)
' <<<"$shown")"
  e2e_fail "the move's save asked additional data its format does not print: $rows"
fi

"$PY" - "$data" <<'PY' || e2e_fail "the tables do not hold the brewery's data and the move"
import sys
import warehouse_checks as checks
data = sys.argv[1]
heads = [r for r in checks.table(data, 'NAGLOWEK') if r.dokument.strip() in ('Ww', 'Pw')]
assert sorted(r.dokument.strip() for r in heads) == ['Pw', 'Ww'], heads
for h in heads:
    assert [h[f].strip() for f in ('f71', 'f72', 'f73', 'f74')] == ['', '', '', ''], h
PY
echo "ok"
