# Shared steps of the end-to-end scripts of the exchange files (sourced after e2e_lib.sh).

# From the main menu: a sales invoice of kind $1 for AGRO15 ("Fa"; "Fw", the demo's invoice
# in euro, takes the average rate of the currency table's latest day before its date, saying
# so when that is not the day asked, its prices the cards' turned into euro), the header's other fields as proposed, no
# discount or margin proposal; its lines, each "code quantity" ($2, $3 ...) at the proposed
# price, then the save (the first print format offered when the kind names none). Ends at the
# main menu.
sales_invoice() {
  local kind="$1" first=1 line code qty
  shift
  open_document_register
  new_invoice_for_agro15
  keys Enter
  wait_for "Dokument Fa"
  [ "$kind" = Fa ] || type_text "$kind"
  for want in "Data dostawy" "Nr F" "Wpisać podp. bonif. indywidualnej ?"; do
    keys Enter
    wait_for "$want"
  done
  keys N
  wait_for "Podpowiedź ceny z narzutem ?"
  keys Enter
  # The euro invoice: the note that the table holds no rate of its day, naming the one taken.
  for _ in $(seq 100); do
    if on_screen "Brak kursu waluty"; then
      on_screen "Przyjęto kurs" || e2e_fail "no rate named: $(screen)"
      RATE_NOTE="$(screen_line "Przyjęto kurs")"
      keys Enter
      wait_gone "Brak kursu waluty"
      continue
    fi
    on_screen "Struktura stawkowa" && break
    sleep 0.1
  done
  wait_for "Struktura stawkowa"
  settled
  for line in "$@"; do
    read -r code qty <<<"$line"
    if [ -z "$first" ]; then
      keys Down # a new line below the last
      settled
    fi
    first=""
    type_text "$code"
    keys Enter
    wait_for "│ $code"
    settled
    type_text "$qty"
    sleep 0.4 # a digit typed in the item list waits for a scanner burst
    # The quantity, the price, the discount percent and the price after the discount taken
    # as shown, until the list is back: each Enter once the program has taken the last one (an
    # Enter more would go to the list).
    for ((k = 0; k < 8; k++)); do
      key_taken Enter
      on_screen "Lp.│ Towar" && break
    done
    wait_for "Lp.│ Towar"
  done
  # A caller's look at the editor with every line typed, before the save.
  if [ -n "${BEFORE_SAVE:-}" ]; then "$BEFORE_SAVE"; fi
  SAVE_ANSWERS+=("═Pierwszy format dokumentu═|Enter")
  save_invoice
  unset 'SAVE_ANSWERS[-1]'
  leave_register
}

# From the document register, a document just saved: the register and its submenu closed, back
# at the main menu.
leave_register() {
  keys Escape
  # The register's own title is that of the submenu's entry: the main menu, which the register
  # hides, tells that it is closed (its question, when it comes, answered first).
  register_left_to "$MAIN_MENU"
  wait_gone "Ins-Dodanie dokumentu"
  wait_for "Przegląd i edycja dokumentów" # the submenu "Wprowadzanie" shown again
  keys Escape
  wait_gone "Przegląd i edycja dokumentów"
}
