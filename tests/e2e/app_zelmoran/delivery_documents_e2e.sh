#!/usr/bin/env bash
# A sale whose items carry their own delivery dates, split into delivery documents on a fresh
# demo folder: the invoice kind is set to dated items (an outside writer, python3-dbf), an
# invoice of two lines for AGRO15 gets a delivery date on each line (two days), and after its
# save the program offers the delivery documents; both are accepted as proposed and saved. An
# outside reader then finds two delivery documents, each with the line of its day, linked both
# ways to the base invoice's items, the base invoice marked primary and the stock moved by the
# delivery documents alone.
# Usage: delivery_documents_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/delivery_e2e_lib.sh"

# The invoice kind with dated items and no header date; the stock of the two goods noted.
dated_invoice_kind A000005 T000001

# A delivery document: its header as proposed, then saved from its item browse.
# A document's browse is saved once: while its save runs its number stays on the screen. The
# deliveries come in the order of their days, each with its one line: until the next one's
# browse shows that line, what is on the screen is left from the one before.
last_nr=""
made=0
expected=(A000005 T000001)
delivery() {
  local n shot nr
  nr="$(screen_line "│Nr " || true)"
  if [ -z "$nr" ] || [ "$nr" = "$last_nr" ] || [ "$made" -ge 2 ] ||
    ! on_screen "│  1│ ${expected[$made]}"; then
    sleep 0.2
    return 0
  fi
  for ((n = 0; n < 40; n++)); do
    e2e_look
    if [[ $shot == *"Ctrl+F8-Struktura stawkowa,F6-Nagłówek,Ctrl+F2"* ]]; then
      # The browse's frame was drawn empty before its key line: its first row is drawn once
      # it has emptied the keyboard and reads keys.
      wait_for "│  1│ ${expected[$made]}"
      settled
      last_nr="$(screen_line "│Nr " || true)"
      made=$((made + 1))
      keys Escape
      wait_for "ZAPISANIE DANYCH"
      keys Up
      keys Up
      keys Enter
      return 0
    fi
    keys Enter
    settled
  done
  e2e_fail "the delivery document's items did not open"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
dated_sale_for_agro15
keys Down
settled
add_line T000001 5
date_line 21122026
# The delivery documents' own questions first, their item browse last (its key line stays on
# the screen while their saves ask what the invoice's save asked).
SAVE_ANSWERS=("Utworzyć dokumenty dostawy dla tego dokumentu?|T"
  "Enter-Potwierdzenie,PgUp-Początek okna,Esc-Rezygnacja|Enter"
  "F8-Formy płatności,Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja|C-w"
  "${SAVE_ANSWERS[@]}" "Ctrl+F8-Struktura stawkowa,F6-Nagłówek,Ctrl+F2|@delivery")
save_invoice

"$PY" - "$data" "$work/before.txt" <<'PY' || e2e_fail "the delivery documents are not as made"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
before = dict((l.split()[0], float(l.split()[1])) for l in open(sys.argv[2]))
n = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
live = [r for r in n if not dbf.is_deleted(r)]
p = dbf.Table(sys.argv[1] + '/POZYCJE.dbf', codepage='cp852')
p.open()
items = [r for r in p if not dbf.is_deleted(r)]
base = [r for r in live if r.wtorny == 2]
assert len(base) == 1, (len(n), [(r.nr_dowodu.strip(), r.wtorny) for r in n])
base = base[0]
deliveries = [r for r in live if r.wtorny == 1 and r.data_dost is not None]
assert len(deliveries) == 2, [(r.nr_dowodu.strip(), r.wtorny, r.data_dost) for r in live]
bitems = [r for r in items if r.odnosnik == base.odnosnik]
assert len(bitems) == 2, len(bitems)
for d in deliveries:
    di = [r for r in items if r.odnosnik == d.odnosnik]
    assert len(di) == 1, len(di)
    it = di[0]
    assert it.odn_dost == base.odnosnik, (it.odn_dost, base.odnosnik)
    b = [r for r in bitems if r.nr_poz == it.poz_dost][0]
    assert b.odn_dost == d.odnosnik and b.poz_dost == it.nr_poz, (b.odn_dost, b.poz_dost)
    assert b.material == it.material and b.ilosc == it.ilosc and b.data_dost == d.data_dost
s = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
s.open()
for m, q in (('A000005', 3), ('T000001', 5)):
    now = sum(r.ilosc for r in s if not dbf.is_deleted(r) and r.filt == '11'
              and r.material.strip() == m)
    assert round(before[m] - now, 3) == q, (m, before[m], now)
PY

keys Escape
settled
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
echo "delivery documents: OK"
