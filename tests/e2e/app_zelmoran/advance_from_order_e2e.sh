#!/usr/bin/env bash
# An advance invoice made from a discounted order agrees with the order, on a fresh demo folder:
# AGRO15 orders 3.5 of A000005 (193.20 net, 23 %) at 5 % off, the order saved with its
# reservation and approved: priced net, the line is 3.5 x 183.54 = 642.39 net, 147.75 VAT,
# 790.14 gross. An advance invoice ("Faktury zaliczkowe", "Wystawienie", priced gross) takes
# the order's data ("Chcesz ściągnąc dane z zamówienia? Tak") and shows the order's 790.14,
# never the 790.16 its line would come to from the gross price rounded after the discount
# (237.64 - 5 % = 225.76, x 3.5 = 790.16).
# Usage: advance_from_order_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_order_for_agro15
to_items
type_text A000005
keys Enter
wait_for "Naz. "
type_text 3.5
sleep 0.4 # a digit typed in the item list waits for a scanner burst
keys Enter
settled
keys Enter
wait_for "% bon."
type_text 5
keys Enter
settled
for ((n = 0; n < 5; n++)); do
  on_screen "Lp.│ Towar" && break
  keys Enter
  settled
done
wait_for "BRUTTO:          790.14"
to_save_choice
keys Enter
SAVE_ANSWERS=("═Pierwszy format dokumentu═|Enter" "═Drugi format dokumentu═|Enter" "${SAVE_ANSWERS[@]}")
answer_until "Rezerwacja towarów"
keys C-w
wait_for "Czy zapisać rezerwację ?"
keys T
answer_until "ZM 1/${E2E_NOW_MY}"
if on_screen "Zamówienie nie dopuszczone do realizacji !"; then keys Enter; fi
wait_gone "Przekroczony limit należności."
wait_for "│Zm        │ ZM 1/${E2E_NOW_MY}"
keys F2
wait_for "Chcesz zmienić status dokumentu ?"
if on_screen "Status: niedopuszczony do realizacji"; then keys T; else keys N; fi
wait_gone "Chcesz zmienić status dokumentu ?"
settled
keys Escape
settled
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "Zamówienia odbiorców wg dokumentów"
keys Escape
settled
escape_to_the_end
e2e_expect_end 0

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home Down Down
keys Enter
wait_for "Faktury zaliczkowe"
keys Home Down Down Down
keys Enter
wait_for "═Faktury zaliczkowe═"
wait_for "Wystawienie"
keys Home Down Down
keys Enter
wait_for "F2-Kontr/dok,F3/F4-Kontr"
keys F4
wait_for "AGRO15"
keys Enter
wait_for "Kontrahent: AGRO15"
keys Enter
wait_for "Dokument Fa"
keys Enter
wait_for "Data $(date +%d.%m.%Y)"
keys Enter
wait_for "Chcesz rozpocząć nowy ciąg faktur zaliczkowych?"
settled
keys T
wait_for "Zostanie założony nowy ciąg"
for ((i = 0; i < 100; i++)); do
  shot="$(screen)"
  if [[ $shot == *"Chcesz teraz przeprowadzić aktualizację?"* ]]; then
    settled
    keys N
    break
  fi
  [[ $shot == *"Zostanie założony nowy ciąg"* ]] && keys Enter
  sleep 0.2
done
wait_for "będzie liczony od wartości BRUTTO!"
keys Enter
wait_for "Nr FV"
keys Enter
wait_for "Wpisać podp. bonif. indywidualnej ?"
keys Enter
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Chcesz ściągnąc dane z zamówienia?"
keys T
wait_for "Wybierz dok. zamówienia"
keys Enter
wait_for "Wybierz okres"
keys C-w
wait_for "ZM 1/${E2E_NOW_MY}"
keys Enter
for ((n = 0; n < 100; n++)); do
  shot="$(screen)"
  [[ $shot == *"  1│ A000005"* && $shot == *"BRUTTO:  "*[0-9]* ]] && break
  if [[ $shot == *"Czy dokonać wyboru ?"* ]]; then keys T; fi
  if [[ $shot == *"Ustawić status zamówienia na \"zrealizowane\"?"* ]]; then keys T; fi
  sleep 0.2
done
settled
on_screen "BRUTTO:          790.14" ||
  e2e_fail "the advance does not come to the order's 790.14: $(screen)"
on_screen "NETTO:          642.39   VAT:          147.75" ||
  e2e_fail "the advance's net and VAT are not the order's: $(screen)"
# Left unsaved: the end menu's "ANULOWANIE DANYCH".
for ((i = 0; i < 5; i++)); do
  on_screen "ANULOWANIE DANYCH" && break
  keys Escape
  sleep 0.7
done
wait_for "ANULOWANIE DANYCH"
keys End
keys Enter
for ((i = 0; i < 100; i++)); do
  on_screen "Czy wprowadzanie nowego dokumentu ?" && keys N
  on_screen "═Faktury zaliczkowe═" && break
  sleep 0.2
done
wait_for "═Faktury zaliczkowe═"
escape_to_the_end
e2e_expect_end 0
echo "ok"
