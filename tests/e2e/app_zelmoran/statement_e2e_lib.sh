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
  pick_working_month
}

# In the open period question ("Podaj okres"): a month, the working month as the month picker
# offers it.
pick_working_month() {
  wait_for "Podaj okres"
  keys Down
  keys Enter
  wait_for "Wybierz miesiąc"
  keys Enter
  wait_gone "Wybierz miesiąc"
  settled
}

# The posting questions after a printed statement, each answered no (a message of a module
# that takes nothing, or of a run not available, is confirmed), then the screen showing the
# text given.
decline_postings_until() {
  for _ in $(seq 10); do
    settled
    if screen | grep -qE "z zestawienia \?|\(Księga/Ryczałt\) \?"; then keys N; continue; fi
    if screen | grep -qE "nie ma znaczenia|nie jest jeszcze"; then keys Enter; continue; fi
    break
  done
  wait_for "$1"
}
