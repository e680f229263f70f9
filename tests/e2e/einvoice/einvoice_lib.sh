# Steps through the e-invoice menus shared by the e-invoice scripts; sourced after e2e_lib.sh.

# The "KSeF" submenu of the main menu, open.
open_ksef_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Down Down Down   # "KSeF"
  keys Enter
  wait_for "Wysyłka e-faktur do KSeF"
}

# The outgoing queue (the submenu's first entry) for the month proposed.
open_queue() {
  open_ksef_menu
  keys Enter
  wait_for "Wybierz miesiąc"
  keys Enter
}

# Out of the received e-invoices' import options: the menu closes before its question is drawn,
# so the question is waited for before it is answered.
leave_import_options() {
  wait_for "Opcje importu danych z KSeF"
  keys Escape
  wait_for "Chcesz opuścić import danych?"
  keys T
  wait_gone "Chcesz opuścić import danych?"
}

at_main_menu() {
  local now
  now="$(screen)"
  [[ $now == *"$MAIN_MENU"* ]] && ! [[ $now == *"Wysyłka e-faktur do KSeF"* ]] &&
    ! [[ $now == *"Chcesz opuścić import danych?"* ]] &&
    ! [[ $now == *"Czy kontynuować przegląd ?"* ]]
}

# Back from the e-invoice windows to the bare main menu, answering the leaving questions.
back_to_main_menu() {
  for ((n = 0; n < 20; n++)); do
    at_main_menu && return 0
    if on_screen "Czy kontynuować przegląd ?"; then
      keys N
    elif on_screen "Chcesz opuścić import danych?"; then
      keys T
    else
      keys Escape
    fi
    sleep 0.3
  done
  e2e_fail "the main menu did not come back"
}
