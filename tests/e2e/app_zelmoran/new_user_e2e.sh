#!/usr/bin/env bash
# A shop's day as a new user meets it on a fresh demo folder: the salesperson (operator 2,
# password "demo") logs in, opens the document register and starts an invoice with Ins (the
# demo rights let the salesperson do so), takes a demo customer and the header as proposed, and
# types two lines whose quantities come in one burst each, ahead of the screen ("12" and "10",
# each with its Enter, sent at once). The invoice is saved, its form of payment typed into the
# settlement-data window after a date typed there and given up with Esc: the question says the
# date leaving keeps and "Tak" goes back to the window. An outside reader (python3-dbf) then finds the quantities 12 and 10
# in POZYCJE, and the header carrying the proposed term and the form of payment of the
# settlement, not the date given up. On the
# way the editor's totals are written as its line values are (blanks between thousands), Enter
# after a discount percent goes on past the price after discount, a refusal stays on the
# screen until read, and Esc from a typed quantity shows the line's quantity again.
# Usage: new_user_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# Operator 2 logs in with the password typed into the masked window.
e2e_start ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "═ Operator ═"
wait_for "2 Sprzedawca"
keys Home Down
keys Enter
wait_for "═ Hasło ═"
type_text "demo"
keys Enter
new_invoice_to_discount_question
keys Enter
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"

# Line 1: A000005, "12" and Enter in one burst.
sleep 0.5
type_text "A000005"
keys Enter
wait_for "Naz. Zeszyt A5 5"
keys 1 2 Enter
wait_for "2 318.40"
# Line 2: T000001, "10" and Enter in one burst.
keys Down
sleep 0.5
type_text "T000001"
keys Enter
wait_for "Naz. Sok jabłkowy 1"
keys 1 0 Enter
wait_for "2 504.00"
wait_for "BRUTTO:        5 555.95"
# A discount percent on line 2: its Enter ends the line (the price after discount cannot be
# typed then), so eight moves right from the first column reach that price, where a typed digit
# is refused with a message that stays while it is read, until a key.
keys Home
keys Right Right Right Right Right Right Right
type_text "5"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
settled
keys Right Right Right Right Right Right Right Right
type_text "1"
wait_for "Wprowadzono już bonifikatę procentową."
sleep 4
on_screen "Wprowadzono już bonifikatę procentową." ||
  e2e_fail "the refusal vanished before it could be read"
keys Enter
wait_gone "Wprowadzono już bonifikatę procentową."

# A quantity typed into line 1's cell and given up with Esc: the line shows its quantity again.
keys Up Home Right Right Right Right
type_text "7"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
settled
keys Escape
settled
wait_for "Naz. Zeszyt A5 5"
screen | grep -F "szt." | head -n 1 | grep -qF "        12.000│" ||
  e2e_fail "Esc from the quantity cell left the typed text in place of the quantity"

# The settlement-data window: a date typed and given up with Esc; the question says what leaving
# keeps, "Tak" goes back; then the term as proposed, the form of payment typed.
settle_after_esc() {
  wait_for "Data płatności:"
  proposed="$(screen_line "Data płatności:" | grep -oE '[0-9]{2}\.[0-9]{2}\.[0-9]{4}' | head -n 1)"
  [ -n "$proposed" ] || e2e_fail "no payment date proposed: $(screen_line "Data płatności:")"
  type_text "31122027"
  keys Escape
  wait_for "Czy wrócić do informacji dla rozrachunków ?"
  on_screen "Wyjście z okna zostawi datę płatności $proposed." ||
    e2e_fail "the question does not say the date leaving keeps: $(screen)"
  keys T
  wait_gone "Czy wrócić do informacji dla rozrachunków ?"
  wait_for "Data płatności: $proposed"
  keys Enter
  type_text "Przelew"
  keys C-w
  echo "$proposed" >"$work/proposed.txt"
}
for i in "${!SAVE_ANSWERS[@]}"; do
  [[ "${SAVE_ANSWERS[$i]}" == "Informacje dla rozrachunków|"* ]] &&
    SAVE_ANSWERS[$i]="Informacje dla rozrachunków|@settle_after_esc|!"
done
save_invoice
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

[ -s "$work/proposed.txt" ] || e2e_fail "the settlement-data window was not met"
"$PY" - "$data" "$(cat "$work/proposed.txt")" <<'PY' || e2e_fail "the tables do not hold the invoice as typed"
import sys
import os
NOW_MY, PREV_MY = os.environ['E2E_NOW_MY'], os.environ['E2E_PREV_MY']
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data = sys.argv[1]

def table(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]

heads = [r for r in table('NAGLOWEK') if r.nr_dowodu.replace(' ', '') == 'FV3/' + NOW_MY]
assert len(heads) == 1, [r.nr_dowodu for r in table('NAGLOWEK')]
h = heads[0]
items = sorted((r for r in table('POZYCJE') if r.odnosnik == h.odnosnik), key=lambda r: r.nr_poz)
got = [(r.material.strip(), r.ilosc) for r in items]
assert got == [('A000005', 12), ('T000001', 10)], got
# The term and form of payment of the settlement are the header's, which the printout reads.
rz = [r for r in table('ROZRACH') if r.nr_dowodu.replace(' ', '') == 'FV3/' + NOW_MY]
assert len(rz) == 1, len(rz)
assert h.forma_plat.strip() == 'Przelew' == rz[0].forma_plat.strip(), (h.forma_plat, rz[0].forma_plat)
assert h.data_plat == rz[0].data_plat, (h.data_plat, rz[0].data_plat)
# The proposed term, not the date given up with Esc.
assert h.data_plat.strftime('%d.%m.%Y') == sys.argv[2], (h.data_plat, sys.argv[2])
PY
echo "ok"
