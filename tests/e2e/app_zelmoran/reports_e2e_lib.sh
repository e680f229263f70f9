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

# From the main menu: the short statement, all documents, with day sums, printed to the file
# $1; the period $2 ("month" the working month, "dd.mm.yyyy-dd.mm.yyyy" from one day to
# another, else the day dd.mm.yyyy), with $3 given that kind alone (the first of the kinds
# list), else every kind; back in the main menu, the submenu closed.
short_statement() {
  # The submenu opens on the entry chosen last: from its first entry.
  wait_for "$MAIN_MENU"
  keys End Up Up Up Up
  keys Enter
  wait_for "Zestawienie obrotów"
  keys Home Down Down
  keys Enter
  wait_for "Wprowadzanie parametrów"
  keys Down
  keys Enter
  if [ "$2" = month ]; then
    pick_working_month
  elif [ "${2#*-}" != "$2" ]; then
    wait_for "Podaj okres"
    keys Down Down
    keys Enter # " Okres od... do... "
    wait_for "Okres od... do..."
    type_text "$(echo "${2%-*}" | tr -d .)"
    keys Enter
    settled
    type_text "$(echo "${2#*-}" | tr -d .)"
    keys Enter
    wait_gone "Okres od... do..."
    settled
  else
    wait_for "Podaj okres"
    keys Enter # " Data dokumentów "
    wait_for "Data dok."
    type_text "${2//./}"
    keys Enter
    wait_gone "Data dok."
    settled
  fi
  # After the period: the counterparty, the payer, the kind of turnover, the two widths and
  # "WYDRUKI".
  if [ -n "${3-}" ]; then
    keys Down Down
    keys Enter
    wait_for "Rodzaj obrotu :"
    keys Down
    keys Enter # by the kinds' symbols
    wait_for "Wybierz dokument"
    settled
    keys Space # the list opens on its first kind
    wait_for "* $3 "
    keys C-w
    wait_gone "Wybierz dokument"
    settled
    keys Down Down # from the number's width
  else
    keys Down Down Down Down Down
  fi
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
  wait_gone "Wprowadzanie parametrów"
  settled
  # The submenu stays open over the main menu: closed too.
  keys Escape
  wait_gone "Zestawienie obrotów"
  wait_for "$MAIN_MENU"
}

# The short statement of the working month, every kind.
short_statement_of_month() { short_statement "$1" month; }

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
