# Shared steps of the statement-of-documents scripts; sourced after e2e_lib.sh and e2e_setup.

data="$cfg/P0001"
PY=/usr/bin/python3
# The scripts' readers of the tables (statement_checks.py) are found beside them.
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"

# From the main menu to the statement's parameter screen ("Zestawienia", "Zestawienie
# dokumentów"), the period set to the working month as the month picker offers it; the
# highlight then stands on the kind.
open_statement_for_month() {
  open_reports_entry "Zestawienie dokumentów" 7
  wait_for "Parametry zestawienia"
  keys Enter
  pick_working_month
}

# From the parameter screen (the documents as they stand) to the output device: the VAT
# register to take deliveries ("Dostawy"), the question about settlements confirmed.
start_statement_of_deliveries() {
  keys End
  keys Enter
  wait_for "Do ewidencji przesyłać:"
  keys Enter   # "Dostawy"
  settled
  if on_screen "Czy kontynuować?"; then keys T; settled; fi
  wait_for "Urządzenie wyjściowe"
}

# The posting questions after a printed statement, each answered no (a message of a module
# that takes nothing, or of a run not available, is confirmed), then the screen showing the
# text given. The program may still be printing when the screen holds still: a question that
# comes after that is answered too, until the text is shown (some 40 s at most).
decline_postings_until() {
  local waited=0 answered=0
  while ((waited < 200)); do
    settled
    if screen | grep -qE "z zestawienia \?|\(Księga/Ryczałt\) \?"; then
      ((answered++ < 10)) || e2e_fail "the posting questions do not end: $(screen)"
      keys N
      continue
    fi
    if screen | grep -qE "nie ma znaczenia|nie jest jeszcze"; then keys Enter; continue; fi
    on_screen "$1" && return 0
    sleep 0.1
    ((waited += 1))
  done
  e2e_fail "not on the screen: $1"
}

# The working month's invoices ("Fa "), all of them one by one, printed to the file $1 of the
# program's folder (into $report); the posting question $2 (and $5, when given) answered yes, a
# window showing $3 (when given) answered with the key $4, the other questions no; the program
# is left. Fails when the question never came or the end window counted nothing posted.
post_month_one_by_one() {
  e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
  open_statement_for_month
  # The documents: all of them, one by one (the highlight stands on the kind after the period).
  keys Down
  keys Enter
  wait_for "Podaj numer dokumentu"
  keys End
  keys Enter
  wait_gone "Podaj numer dokumentu"
  settled
  screen_line "Numer dokumentu:" | grep -qF "Wszystkie - pojedynczo" || e2e_fail "no one-by-one choice"
  keys End
  keys Enter
  wait_for "Urządzenie wyjściowe"
  keys Down Down
  keys Enter
  settled
  type_text "$1"
  keys Enter
  report="$rep/$1"
  local answered=0 idle=0
  for _ in $(seq 200); do
    settled 10
    if on_screen "$2"; then keys T; answered=1; continue; fi
    if [ -n "${5:-}" ] && on_screen "$5"; then keys T; continue; fi
    if on_screen "dokumenty z zestawienia ?"; then keys N; continue; fi
    if [ -n "${3:-}" ] && on_screen "$3"; then keys "$4"; continue; fi
    if on_screen "Przesyłanie dokumentów zakończone."; then
      screen_line "Liczba pozycji zaksięgowanych :" >>"$work/done.txt"; keys Enter; continue
    fi
    if on_screen "nie ma znaczenia"; then keys Enter; continue; fi
    # A posting's progress window holds still for a while on a loaded machine: it is waited
    # out, and so is a screen showing none of the questions before the end window came.
    if on_screen "Trwa księgowanie"; then sleep 0.2; continue; fi
    [ -f "$work/done.txt" ] && break
    idle=$((idle + 1))
    [ "$idle" -ge 60 ] && break
    sleep 0.5
  done
  screen >"$work/after_questions.txt"
  [ "$answered" = 1 ] || e2e_fail "no question \"$2\": $(screen)"
  leave_posted_statement
}

# From the statement's parameter screen out of the program; fails when there is no statement
# file ($report) or the end window of the postings ($work/done.txt) counted nothing posted.
leave_posted_statement() {
  wait_for "Parametry zestawienia"
  keys Escape
  wait_for "$MAIN_MENU"
  keys Escape
  leave_program
  e2e_expect_end 0
  [ -s "$report" ] || e2e_fail "no statement file"
  [ -f "$work/done.txt" ] || e2e_fail "no end window; the screen was: $(cat "$work/after_questions.txt")"
  grep -q "[1-9]" "$work/done.txt" || e2e_fail "nothing posted: $(cat "$work/done.txt")"
}

# The posting questions after a printed statement: the VAT question answered yes, the kind of
# the collective run "Dzienny" (an entry per date), each collective entry's number taken from
# the F2 suggestion (the date), the other questions no; the end window's count is kept in
# $work/done.txt and $units is set to the entries asked for. Fails when the VAT question or the
# entries never came.
post_collective_vat() {
  local answered=0 idle=0
  units=0
  for _ in $(seq 200); do
    settled 10
    if on_screen "Czy przesłać do modułu VAT dokumenty z zestawienia ?"; then
      keys T; answered=1; continue
    fi
    if on_screen "rodzaj przesyłu dla wybranego okresu"; then keys Enter; continue; fi
    if on_screen "Nr zestawienia:"; then
      keys F2; settled; keys Enter; settled; keys Enter; units=$((units + 1))
      wait_gone "Nr zestawienia:"
      continue
    fi
    if screen | grep -qE "z zestawienia \?|\(Księga/Ryczałt\) \?"; then keys N; continue; fi
    if on_screen "Przesyłanie dokumentów zakończone."; then
      screen_line "Liczba pozycji zaksięgowanych :" >>"$work/done.txt"; keys Enter; continue
    fi
    if screen | grep -qE "nie ma znaczenia"; then keys Enter; continue; fi
    # Once the end window was answered the questions are over; before it, a screen that shows
    # none of them is the program still working (a loaded machine draws the statement's frame
    # well before its question), so it is waited for a while.
    [ -f "$work/done.txt" ] && break
    idle=$((idle + 1))
    [ "$idle" -ge 60 ] && break
    sleep 0.5
  done
  screen >"$work/after_questions.txt"
  [ "$answered" = 1 ] || e2e_fail "no VAT question: $(screen)"
  [ "$units" -gt 0 ] || e2e_fail "no collective entry was asked for: $(screen)"
}
