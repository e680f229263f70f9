# Shared steps of the statement-of-documents scripts; sourced after e2e_lib.sh.

# From the main menu to the statement's parameter screen ("Zestawienia", "Zestawienie
# dokumentów"), the period set to the working month as the month picker offers it; the
# highlight then stands on the kind.
open_statement_for_month() {
  wait_for "$MAIN_MENU"
  keys End Up Up Up Up
  keys Enter
  wait_for "Zestawienie dokumentów"
  keys Down Down Down Down Down Down Down
  keys Enter
  wait_for "Parametry zestawienia"
  keys Enter
  wait_for "Podaj okres"
  keys Down
  keys Enter
  wait_for "Wybierz miesiąc"
  keys Enter
  wait_gone "Wybierz miesiąc"
  settled
}
