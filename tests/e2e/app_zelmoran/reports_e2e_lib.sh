# What the report scripts share, sourced after e2e_lib.sh: printing from the report generator's
# screen to a file of the working folder and waiting for the whole printout, and the outside
# reader's sums of the documents (reports_sums.py beside this file).

# F10 runs the report; the device "Plik" (third) and the file's name.
print_to_file() {
  keys F10
  settled
  choose_file_device "$1"
}

# Waits until the printout $1 ends with the program's advertising line (or, with $2 given, holds
# that text; "" for any text at all).
wait_report() {
  local mark="${2-ZELMORAN}"
  for _ in $(seq 100); do [ -s "$1" ] && grep -q "$mark" "$1" && break; sleep 0.2; done
  [ -s "$1" ] || e2e_fail "no report file"
}

REPORTS_PY_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# From the main menu: the short turnover statement ("Zestawienia", "Zestawienie obrotów") of
# the working month, all documents ("Wszystkie") printed with day sums to the file $1 of the
# working folder; back in the main menu once the printout is whole.
short_statement_of_month() {
  open_reports_entry "Zestawienie obrotów" 2
  wait_for "Wprowadzanie parametrów"
  # The period: a month, the working month as offered.
  keys Down
  keys Enter
  pick_working_month
  # To "WYDRUKI": the rows after the period are the counterparty, the payer, the kind of
  # turnover and the two widths.
  keys Down Down Down Down Down
  keys Enter
  wait_for "Wybierz rodzaj drukowanych dokumentów"
  keys Enter # "Wszystkie"
  settled
  choose_file_device "$1"
  wait_for "Czy drukować sumy dzienne ?"
  keys T
  wait_report "$rep/$1" ""
  settled
  wait_for "Wprowadzanie parametrów"
  keys Escape
  wait_for "$MAIN_MENU"
}

# From the main menu: entry $1 (counted from 0) of "Zestawienia towarowe", the last entry of
# "Zestawienia", opened; for the monthly reports the working month, as the month list offers it,
# taken as the first and the last month.
open_goods_monthly_report() {
  open_reports_entry "Wykazy obrotów" 11
  wait_for "Dokumenty dla towarów"
  local i
  for ((i = 0; i < $1; i++)); do keys Down; done
  keys Enter
  for _ in 1 2; do
    wait_for "Wybierz miesiąc"
    keys Enter
    settled
  done
}

# Back in "Zestawienia towarowe" after a report: it and "Zestawienia" closed, the main menu
# left to the caller.
close_goods_reports() {
  wait_for "Dokumenty dla towarów"
  keys Escape
  wait_gone "Dokumenty dla towarów"
  wait_for "$MAIN_MENU"
}

# Leaves the document register and its submenu for the main menu.
leave_register() {
  browse_left_to_main_menu "Ins-Dodanie dokumentu"
  wait_for "$MAIN_MENU"
  keys Escape # the submenu "Wprowadzanie" closed
  wait_gone "Przegląd i edycja dokumentów"
}
