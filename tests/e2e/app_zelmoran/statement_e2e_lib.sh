# Shared steps of the statement-of-documents scripts; sourced after e2e_lib.sh.

# From the main menu to the statement's parameter screen ("Zestawienia", "Zestawienie
# dokumentów"), the period set to the working month as the month picker offers it; the
# highlight then stands on the kind.
open_statement_for_month() {
  open_reports_entry "Zestawienie dokumentów" 7
  wait_for "Parametry zestawienia"
  keys Enter
  pick_working_month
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
