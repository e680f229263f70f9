#!/usr/bin/env bash
# A delivery document opened for editing and saved unchanged, on a fresh demo folder: the
# invoice kind is set to dated items (an outside writer, python3-dbf), an invoice for AGRO15 of
# 3 of A000005 gets the delivery date 20.12.2026 on its line and after its save the delivery
# document of that day is accepted as proposed and saved: it issues the 3. The delivery document
# is then opened from the register, its header accepted as it stands and saved from its items
# as it was. An outside reader finds the goods still issued once (the stock 3 below what it was
# before the invoice), the delivery document still moving stock on its own delivery date, its
# line still linked to the invoice's, and its header discount its base's, none (the document is
# priced gross: its line's values leave a grosz of rounding, which is no discount).
# Usage: delivery_reedit_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/delivery_e2e_lib.sh"

dated_invoice_kind A000005

# The delivery document: its header as proposed, then saved from its item browse.
delivered=""
delivery() { delivery_saved_at "│  1│ A000005"; }

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 TERM=xterm-256color
dated_sale_for_agro15
save_with_delivery

# The delivery document's number, as the outside reader finds it.
nr="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
n = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
d = [r for r in n if not dbf.is_deleted(r) and r.wtorny == 1 and r.data_dost is not None]
assert len(d) == 1, len(d)
print(d[0].nr_dowodu.strip(), round(d[0].bonifik_n, 2))
PY
)" || e2e_fail "no delivery document was saved"
# Priced gross, the line's 3 x 237.64 = 712.92 comes to 579.61 net against 3 x 193.20 = 579.60:
# a grosz of rounding, no discount; the header's discount is its base's, none.
[ "${nr##* }" = "0.0" ] || e2e_fail "the delivery document's header discount is ${nr##* }, not 0"
nr="${nr% *}"

# The register's highlight (its first column drawn in the highlight's colours) moved row by
# row onto the delivery document, each move waited for, then its edit.
highlighted() {
  e2e_tmux capture-pane -e -p -t "=$S:" | grep -F $'\e[46m' | head -n 1 |
    sed 's/\x1b\[[0-9;]*m//g'
}
for ((n = 0; n < 20; n++)); do
  shot="$(highlighted)"
  [[ $shot == *"│ $nr "* ]] && break
  wanted="$(screen | grep -n -F "│ $nr " | head -n 1 | cut -d: -f1)"
  now="$(screen | grep -n -F -- "${shot:0:40}" | head -n 1 | cut -d: -f1)"
  if [ -n "$now" ] && [ -n "$wanted" ] && [ "$now" -gt "$wanted" ]; then keys Up; else keys Down; fi
  sleep 0.3
  settled
done
[[ "$(highlighted)" == *"│ $nr "* ]] || e2e_fail "the register's highlight does not reach $nr: $(highlighted)"
keys Enter
# The edit asked for, and the edit of a document posted to the book allowed.
for ((n = 0; n < 100; n++)); do
  e2e_look
  [[ $shot == *"Kontrahent: AGRO15"* ]] && break
  if [[ $shot == *"Czy dokonać edycji dokumentu ?"* || $shot == *"Czy dopuścić do jego edycji ?"* ]]; then
    settled
    keys T
    settled
  fi
  sleep 0.2
done
wait_for "Kontrahent: AGRO15"
to_items
wait_for "│  1│ A000005"
SAVE_ANSWERS=("Utworzyć dokumenty dostawy dla tego dokumentu?|N"
  "Enter-Potwierdzenie,PgUp-Początek okna,Esc-Rezygnacja|Enter"
  "F8-Formy płatności,Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja|C-w"
  "${SAVE_ANSWERS[@]}")
save_invoice

"$PY" - "$data" "$work/before.txt" "$nr" <<'PY' || e2e_fail "the edited delivery document gave its goods back"
import sys, datetime
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
before = dict((l.split()[0], float(l.split()[1])) for l in open(sys.argv[2]))
n = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
live = [r for r in n if not dbf.is_deleted(r)]
d = [r for r in live if r.nr_dowodu.strip() == sys.argv[3]]
assert len(d) == 1, [(r.nr_dowodu.strip(), r.wtorny) for r in live]
d = d[0]
base = [r for r in live if r.wtorny == 2]
assert len(base) == 1, [(r.nr_dowodu.strip(), r.wtorny) for r in live]
p = dbf.Table(sys.argv[1] + '/POZYCJE.dbf', codepage='cp852')
p.open()
items = [r for r in p if not dbf.is_deleted(r) and r.odnosnik == d.odnosnik]
s = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
s.open()
now = sum(r.ilosc for r in s if not dbf.is_deleted(r) and r.filt == '11'
          and r.material.strip() == 'A000005')
wrong = []
if d.czy_nic:
    wrong.append('the delivery document moves no stock')
if d.data_dost != datetime.date(2026, 12, 20):
    wrong.append('delivery date %s' % d.data_dost)
if round(d.bonifik_n, 2) != 0:
    wrong.append('header discount %s' % d.bonifik_n)
if len(items) != 1 or items[0].odn_dost != base[0].odnosnik:
    wrong.append('lines %s' % [(r.material, r.odn_dost) for r in items])
if round(before['A000005'] - now, 3) != 3:
    wrong.append('A000005 issued %s' % round(before['A000005'] - now, 3))
assert not wrong, wrong
PY

browse_left_to_main_menu "Przegląd i edycja dokumentów"
wait_for "$MAIN_MENU"
keys Escape
leave_program
echo "a delivery document edited and saved unchanged: OK"
