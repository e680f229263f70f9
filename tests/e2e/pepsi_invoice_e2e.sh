#!/usr/bin/env bash
# A Pepsi order turned into an invoice on a fresh demo folder: the document kind for ZASN orders
# set on the Pepsi settings screen, an order file of one ZASN order read into the register, F9
# on it: the invoice editor starts with the order's lines, the invoice is saved, and the register
# shows the order as done. An outside reader (python3-dbf) then finds the saved header carrying
# the order's reference, its items, and the order carrying the document's reference.
# Usage: pepsi_invoice_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

printf '%s\r\n' \
  "H0;20261229;ZASN;2001;;555;0001;;14;I" \
  "H3;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567" \
  "D0;T000001;5900000000011;Towar jeden;szt;1;0;23;x" \
  "D0;A000005;5900000000028;Towar piec;szt;2;30000;23;x" \
  "S0" >"$work/cwd/PSI_ZAM.TXT"

open_pepsi_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down
  keys Enter
  wait_for "Przegląd i edycja dokumentów"
  keys Home Down Down Down Down Down Down Down Down
  keys Enter
  wait_for "Rejestr zamówień Pepsi"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_pepsi_menu
# The settings: the invoice kind Fa for ZASN orders (the first kind its list offers).
keys End Enter
wait_for "Identyfikator interfejsu Pepsi (zamówienia)"
keys Down Down Down Down Down Down Down Down Down
keys Space
wait_for "Faktura VAT"
keys C-w
wait_gone "Identyfikator interfejsu Pepsi (zamówienia)"
keys Home Enter
wait_for "Rejestr zamówień PEPSI jest pusty !"
keys T
wait_for "PSI_ZAM.TXT"
keys Enter
wait_for "Nr klienta PEPSI: P100"
keys Enter
wait_for "Chcesz zapisać dane?"
keys T
wait_for "Dokumenty przesłane z PEPSI"
wait_for "2001"
keys F9
# The header as proposed with the customer AGRO15, up to the item editor filled from the order.
for ((n = 0; n < 200; n++)); do
  shot="$(screen)"
  if [[ $shot == *"Struktura stawkowa"* ]]; then
    break
  elif [[ $shot == *"Chcesz skopiować wybrany dokument ?"* ]]; then
    keys T
  elif [[ $shot == *"F2-Kontr/dok,F3/F4-Kontr"* ]] && ! [[ $shot == *"Kontrahent: AGRO15"* ]]; then
    keys F4
    wait_for "AGRO15"
    keys Enter
    wait_for "Kontrahent: AGRO15"
  elif [[ $shot == *"Wpisać podp. bonif. indywidualnej ?"* ]]; then
    keys N
  elif [[ $shot == *"Podpowiedź ceny z narzutem ?"* ]]; then
    keys N
  else
    keys Enter
  fi
  sleep 0.3
done
wait_for "Struktura stawkowa"
wait_for "T000001"
wait_for "A000005"
to_save_choice
keys Enter
SAVE_ANSWERS+=("Czy chcesz zmienić zawartość dokumentu ?|N")
for ((n = 0; n < 600; n++)); do
  shot="$(screen)"
  [[ $shot == *"Dokumenty przesłane z PEPSI"* ]] && ! [[ $shot == *"Struktura stawkowa"* ]] && break
  answered=""
  for entry in "${SAVE_ANSWERS[@]}"; do
    IFS='|' read -r text key gone <<<"$entry"
    if [[ $shot == *"$text"* ]]; then
      keys $key
      [ "$gone" = "!" ] && wait_gone "$text"
      answered=1
      break
    fi
  done
  [ -n "$answered" ] && continue
  if [[ $shot == *"Wydawanie reszty"* ]]; then
    keys C-w
    sleep 0.5
  fi
  [ -s "$work/rc.$S" ] && e2e_fail "the program ended while saving"
  sleep 0.1
done
wait_for "Dokumenty przesłane z PEPSI"
# The order shown as done.
[[ "$(screen_line "2001")" == *"■"* ]] || e2e_fail "the order is not shown as done: $(screen_line "2001")"
keys Escape
for ((i = 0; i < 40; i++)); do
  if on_screen "Czy kontynuować przegląd ?"; then keys N; break; fi
  on_screen "Dokumenty przesłane z PEPSI" || break
  sleep 0.1
done
wait_gone "Dokumenty przesłane z PEPSI"
keys Escape
wait_gone "Rejestr zamówień Pepsi"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
wait_for "$MAIN_MENU"
quit_main_menu
e2e_expect_end 0

"$PY" - "$data" <<'PY' || e2e_fail "the invoice and the order are not linked as they should be"
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
def table(folder, name):
    path = [p for p in glob.glob(os.path.join(folder, '*')) if os.path.basename(p).lower() == name.lower() + '.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r)]
data = sys.argv[1]
pepsi = [p for p in glob.glob(os.path.join(data, '*')) if os.path.basename(p).lower() == 'pepsi'][0]
heads = [r for r in table(data, 'NAGLOWEK') if r.odn_psi.strip() == '1']
assert len(heads) == 1, [(r.odnosnik, r.odn_psi) for r in table(data, 'NAGLOWEK')][-5:]
h = heads[0]
assert h.dokument == 'Fa ', h.dokument
order = table(pepsi, 'PSI_NAGL')
assert [r.odn_vor for r in order] == [h.odnosnik], ([r.odn_vor for r in order], h.odnosnik)
items = sorted((r.material.strip(), float(r.ilosc)) for r in table(data, 'POZYCJE') if r.odnosnik == h.odnosnik)
mats = sorted({m for m, _ in items})
assert mats == ['A000005', 'T000001'], items
qty = {}
for m, q in items:
    qty[m] = qty.get(m, 0) + q
assert qty == {'A000005': 2.0, 'T000001': 1.0}, qty
PY
echo "OK"
