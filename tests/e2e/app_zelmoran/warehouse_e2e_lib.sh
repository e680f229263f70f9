# Shared helpers of the warehouse document scripts (sourced after e2e_lib.sh and e2e_setup).

data="$cfg/P0001"
PY=/usr/bin/python3
# The scripts' readers of the tables (warehouse_checks.py) are found beside them.
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"

# The stock of a goods item in a warehouse (1 unless given): the card's quantity and its lots {price: quantity}.
stock_of() {
  "$PY" - "$data" "$1" "${2:-1}" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
card, lots = 0, {}
for r in t:
    if dbf.is_deleted(r) or r.material.strip() != sys.argv[2] or r.magazyn != int(sys.argv[3]):
        continue
    if r.filt.strip() == '11':
        card = r.ilosc
    else:
        lots[round(r.cena, 2)] = lots.get(round(r.cena, 2), 0) + r.ilosc
print(repr((card, lots)))
PY
}

# From the main menu: a new internal receipt (Pw) from the document register, its kind, date
# and number as proposed, up to its item browse.
new_internal_receipt() {
  open_new_document_menu
  keys P P
  sleep 0.3
  keys Enter
  wait_for "Przyjęcie do magazynu"
  for _ in 1 2 3; do keys Enter; sleep 0.3; done # kind, date, number
  wait_for "czytnika kodów kreskowych !"
  keys Enter
  wait_for "Ins-Dodaj,Enter-Edycja pozycji"
}

# In a Pw's item browse: Ins, a line of the recipe product $1 whose components' stock is updated
# with it, up to its price field.
recipe_line_to_price() {
  keys IC
  wait_for "Czy dodać nową pozycję ?"
  keys T
  wait_for "Towar:"
  type_text "$1"
  keys Enter
  wait_for "Czy aktualizować stan magazynowy składników receptury ?"
  keys T
}

# What the save of a warehouse document may ask, in the order it is looked for, and the key
# that answers it (e2e_lib.sh's finish_save reads the list). A note marked "!" waits until it
# is gone before the next look.
SAVE_ANSWERS=(
  "Czy zapisać dane ?|T|!"
  "═Pierwszy format dokumentu═|Enter|!"
  "Oznaczenia JPK dokumentu zakupu|C-w|!"
  # the additional data the document's print format asks, and their continued page
  "═Dane dodatkowe═|@accept_data_window"
  "═Dane dodatkowe (cd.)═|@accept_data_page"
  "Liczba egzemplarzy|Escape|!"
  "Czy przesłać informacje do modułu|T|!"
  "Informacje dla rozrachunków|C-w|!"
  "Czy dokonać płatności dokumentu ?|N|!"
  "Pozycja została włączona do rozrachunków !|Enter|!"
  "Pozycja została włączona do modułu VAT !|Enter|!"
  "Czy wprowadzanie nowego dokumentu ?|N|!"
  "Zaksięgowano dokument|Enter|!"
)
# The purchase price $1 of an item: entering the price field opens the list of the goods' lots
# (or says that it has none); the operator closes it with Esc and types the price.
price() {
  local shown=""
  for ((i = 0; i < 400; i++)); do
    for text in "Ilość towaru       Cena zakupu" "Brak analityki dla wybranego towaru !" \
      "Brak towaru w magazynie !"; do
      if on_screen "$text"; then shown=$text; break 2; fi
    done
    sleep 0.05
  done
  [ -n "$shown" ] || e2e_fail "the lot list did not open on the price"
  keys Escape
  wait_gone "$shown"
  type_text "$1"
}

# After an item's quantity is confirmed: the booking of a receipt (a purchase, an internal
# receipt) asks whether to change the sale prices of the item's lot, answered no (the prices
# kept); then up to the item browse. sale_prices_asked counts the questions answered.
SALE_PRICES_QUESTION="Czy zmienić (wprowadzić) ceny sprzedaży ?"
sale_prices_asked=0
to_item_browse() {
  local i
  for ((i = 0; i < 400; i++)); do
    if on_screen "$SALE_PRICES_QUESTION"; then
      ((sale_prices_asked += 1))
      keys N
      wait_gone "$SALE_PRICES_QUESTION"
    elif on_screen "Ins-Dodaj,Enter-Edycja pozycji"; then
      settled
      on_screen "$SALE_PRICES_QUESTION" || return 0
    fi
    [ -s "$work/rc.$S" ] && e2e_fail "the program ended before the item browse"
    sleep 0.05
  done
  e2e_fail "the item browse did not come back: $(screen)"
}

# One item of the purchase from the item browse: Ins, the goods, the card's VAT rate (or the
# rate $4 typed in its place), the VAT deduction kind when it is asked (deducted in full), the
# price (of an import the margin proposed after it), the quantity (the sale prices kept).
item() {
  keys IC
  wait_for "Czy dodać nową pozycję ?"
  keys T
  wait_for "Towar:"
  type_text "$1"
  keys Enter
  wait_for "Stawka VAT:"
  if [ -n "${4:-}" ]; then
    keys C-y
    type_text "$4"
  fi
  keys Enter
  # The deduction kind, when it is asked, comes before the price fields are drawn.
  local n
  for ((n = 0; n < 400; n++)); do
    on_screen "Cena zak" && break # "Cena zakupu:", of an import "Cena zak. w PLN:"
    if on_screen "Odliczenie VAT"; then
      keys Enter
      wait_gone "Odliczenie VAT"
    fi
    [ -s "$work/rc.$S" ] && e2e_fail "the program ended before the price"
    sleep 0.05
  done
  wait_for "Cena zak"
  # An import's price ("Cena zak. w PLN:", "Cena zak. w wal.:") is followed by its margin.
  local import=""
  on_screen "Cena zak. w " && import=1
  price "$2"
  keys Enter
  settled
  if [ -n "$import" ]; then
    wait_for "Cena z narzutem w zł:"
    next_field # an import's margin percent and its price as proposed
    next_field
  fi
  type_text "$3"
  sleep 0.4 # a digit typed waits for a scanner burst
  keys Enter
  to_item_browse
}

# The cursor's place on the screen ("row,column").
cursor_at() { e2e_tmux display-message -p -t "=$S:" '#{cursor_y},#{cursor_x}'; }

# Enter on a field of a document's header: until the cursor has left it (the key read and
# answered: the program shows its screen when it waits for the next key), then still.
next_field() {
  local before n
  before="$(cursor_at)"
  keys Enter
  for ((n = 0; n < 200; n++)); do
    if [ "$(cursor_at)" != "$before" ]; then
      settled
      return 0
    fi
    [ -s "$work/rc.$S" ] && e2e_fail "the program ended in the header"
    sleep 0.05
  done
  e2e_fail "Enter did not leave the field at $before"
}

# In a new purchase's header: the first supplier of the register (F3), up to the header's
# fields.
purchase_first_supplier() {
  wait_for "F2-Dokum.,F2/F3/F4-Kontrahent"
  wait_for "NOWY"
  keys F3
  wait_for "Kontrahenci stali"
  keys Enter
  wait_gone "Kontrahenci stali"
  wait_for "Dokument:"
}

# From the main menu: a new purchase from the first supplier of the register, with the
# header's proposals and the supplier's invoice number $1 (of the kind $2 when given), up to
# the empty item browse.
new_purchase() {
  open_new_document_menu
  keys Z Enter # the first line beginning with the letter: "Zakup"
  purchase_header "$@"
}

# The header of a new purchase shown by the editor (from the menu, or as the next document of
# the run): the first supplier, the header's proposals and the supplier's invoice number $1 (of
# the kind $2 when given; its KSeF number $3 when given), up to the empty item browse.
purchase_header() {
  purchase_first_supplier
  for _ in 1 2 3 4; do next_field; done # kind, date, delivery date, number
  keys Enter                                       # discount percent
  if [ -n "${2:-}" ]; then type_text "$2"; fi      # the supplier's document kind typed
  keys Enter                                       # supplier's document kind
  type_text "$1"
  keys Enter
  if [ -n "${3:-}" ]; then type_text "$3"; fi
  keys Enter # KSeF number
  # The demo reads goods by the barcode scanner: the item browse comes first, with a note.
  wait_for "czytnika kodów kreskowych !"
  keys Enter
  wait_for "Ins-Dodaj,Enter-Edycja pozycji"
}

# From the item browse of a document just saved: the register closed, the program left. A
# program that ended as it ends leaves no mark of stock taken off for the next start to look at.
close_and_leave() {
  keys Escape
  register_left_to "$MAIN_MENU"
  wait_gone "Ins-Dodanie dokumentu"
  wait_for "Przegląd i edycja dokumentów" # the submenu "Wprowadzanie" shown again
  keys Escape
  wait_gone "Przegląd i edycja dokumentów"
  leave_program
  e2e_expect_end 0
  local marks
  marks="$(find "$cfg" -iname 'ZDJ*.INF')"
  [ -z "$marks" ] || e2e_fail "the run left its taken-off marks: $marks"
}

# From the register's menu of new documents: the internal document of the line that the
# letter keys $1 reach (its window titled $2) with the header's proposals, up to the empty item
# browse.
internal_document() {
  keys $1 # word split on purpose: one key a word
  sleep 0.3
  keys Enter
  wait_for "$2"
  for _ in 1 2 3; do keys Enter; sleep 0.3; done # kind, date, number
  wait_for "czytnika kodów kreskowych !"
  keys Enter
  wait_for "Ins-Dodaj,Enter-Edycja pozycji"
}

# From the main menu: a new internal issue ("Wydanie wewnętrzne", the second line beginning
# with W) with the header's proposals, up to the empty item browse.
new_internal_issue() {
  open_new_document_menu
  internal_document "W W" "Wydanie z magazynu"
}

# One item of an internal document: Ins, the goods, the lot's purchase price (the cost of an
# internal receipt), the quantity (a receipt's sale prices kept).
internal_item() {
  keys IC
  wait_for "Czy dodać nową pozycję ?"
  keys T
  wait_for "Towar:"
  type_text "$1"
  keys Enter
  price "$2"
  keys Enter
  type_text "$3"
  sleep 0.4 # a digit typed waits for a scanner burst
  keys Enter
  to_item_browse
}

# From the main menu: a new move between warehouses (the third line beginning with P), issuing
# warehouse $1, receiving warehouse $2, the kinds and numbers as proposed, up to the empty item
# browse.
new_move() {
  open_new_document_menu
  keys P P P
  sleep 0.3
  keys Enter
  wait_for "Przesunięcie międzymagazynowe"
  for _ in 1 2 3; do keys Enter; sleep 0.3; done # kind, date, number
  wait_for "Mag. wydania:"
  type_text "$1"
  keys Enter
  for _ in 1 2; do keys Enter; sleep 0.3; done # receiving kind and number
  wait_for "Mag. przyjęcia"
  type_text "$2"
  keys Enter
  wait_for "czytnika kodów kreskowych !"
  keys Enter
  wait_for "Ins-Dodaj,Enter-Edycja pozycji"
}

# A program run that saves a purchase of one goods item: supplier's invoice $1, goods $2, price
# $3, quantity $4; the program is left afterwards.
saved_purchase() {
  e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
  new_purchase "$1"
  item "$2" "$3" "$4"
  keys C-w
  finish_save
  close_and_leave
}

# In a correction's header on "Dokument korygowany:": the supplier's kind $1 of the corrected
# document, the document picked with F2 from the supplier's documents of today (the one listed
# as $2, "PZ 1/..."), which the header then names by the supplier's number $3; its date as
# proposed, up to the empty item browse.
corrected_document_picked() {
  wait_for "Dokument korygowany:"
  sleep 0.3
  type_text "$1"
  keys Enter
  wait_for "Nr koryg.:"
  sleep 0.3
  keys F2
  wait_for "Podaj okres"
  keys Enter # by the documents' date
  wait_for "Data dok."
  keys Enter # today's
  wait_for "Wybór dokumentu korygowanego ($1) dla kontrahenta"
  wait_for "$2"
  keys Enter
  wait_for "Nr koryg.: $3"
  keys Enter
  wait_for "Data:"
  sleep 0.3
  keys Enter
  wait_for "czytnika kodów kreskowych !"
  keys Enter
  wait_for "Ins-Dodaj,Enter-Edycja pozycji"
}

# From the main menu, the register's new "Korekta zak. - rabat/skonto" of the first supplier
# (the PZ's), correcting his purchase listed as $1 (picked with F2, the supplier's number $2):
# goods $3, its lot's price $4 typed, the new price $5, the quantity $6; left on the item browse.
price_correction() {
  open_document_register
  type_text Pz
  wait_for "Wzorzec: Pz"
  keys IC
  wait_for "Czy dodać nowy dokument ?"
  keys T
  wait_for "Korekta zak. - rabat/skonto"
  keys Z # "Zakup", two lines above the price correction
  sleep 0.3
  keys Down Down
  sleep 0.3
  keys Enter
  wait_for "F2-Dokum.,F2/F3/F4-Kontrahent"
  keys F3
  wait_for "Kontrahenci stali"
  keys Enter # the first supplier, the PZ's
  wait_gone "Kontrahenci stali"
  # Everything as proposed up to the corrected document: the supplier's number left empty.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    on_screen "Dokument korygowany:" && break
    keys Enter
    sleep 0.8
  done
  corrected_document_picked Fo "$1" "$2"
  sleep 0.5
  keys IC
  wait_for "Czy dodać nową pozycję ?"
  keys T
  wait_for "Towar:"
  type_text "$3"
  keys Enter
  wait_for "Stawka VAT:"
  keys Enter
  wait_for "Odliczenie VAT"
  keys Enter # deducted in full
  wait_gone "Odliczenie VAT"
  wait_for "Cena zakupu:"
  settled
  # The lot's price typed (F2 lists the lots), the new price, the quantity.
  keys C-y
  type_text "$4"
  keys Enter
  settled
  type_text "$5"
  keys Enter
  settled
  type_text "$6"
  sleep 0.4 # a digit typed waits for a scanner burst
  keys Enter
  to_item_browse
}

# The correction on its item browse saved (Ctrl+W), the supplier's number $1 typed where its
# save asks for it (left empty in the header); the register and the program left.
correction_saved_as() {
  keys C-w
  wait_for "Brak numeru dokumentu obcego (Ko)."
  wait_for "Nr dok. obcego:"
  sleep 0.3
  type_text "$1"
  keys Enter
  wait_gone "Brak numeru dokumentu obcego (Ko)."
  finish_save
  close_and_leave
}

# Two program runs: the purchase of 10 A000005 at 10.00 (supplier's invoice $1) saved, then an
# internal issue of 4 of them; 6 are left on the lot at 10.00.
purchase_partly_issued() {
  saved_purchase "$1" A000005 10.00 10
  e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
  new_internal_issue
  internal_item A000005 10.00 4
  keys C-w
  finish_save
  close_and_leave
}

