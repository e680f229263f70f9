# The steps the van-sales end-to-end scripts share: the device register ("Urządzenia SET")
# opened and left, a device added with warehouse 2, and the tables read by an outside reader
# (vansales_tables.py, on the Python path of the scripts' readers).
# Sourced after e2e_lib.sh and e2e_setup.
PY=/usr/bin/python3
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"

open_register() {
  wait_for "$MAIN_MENU"
  keys End
  keys Enter
  wait_for "Jednostki miary"
  keys Down
  wait_for "Urządzenia SET"
  keys Enter
}

# Leaves the register and the program, which ends well.
leave_register() {
  keys Escape
  wait_for "Czy kontynuować przegląd ?"
  keys N
  wait_gone "Urządzenia ewidencjonowania transakcji"
  keys Escape
  wait_gone "Jednostki miary"
  leave_program
  e2e_expect_end 0
}

# On a register without devices: the device "Van 1" (version V1, user JAN, at most 100 goods
# and 50 customers) added through its form and given warehouse 2.
add_device_with_warehouse_2() {
  wait_for "Czy dodać nowe urządzenie ?"
  keys T
  wait_for "Identyfikator użytkownika:"
  type_text "Van 1"
  keys Enter Enter
  type_text "V1"
  keys Enter Enter Enter Enter
  type_text "JAN"
  keys Enter Enter
  type_text "100"
  keys Enter
  type_text "50"
  keys C-w
  wait_for "Van 1"
  wait_for "Identyfikator użytkownika:"
  keys M-IC
  wait_for "Wprowadź numer magazynu"
  type_text "2"
  keys Enter
  wait_for "Magazyn został przypisany do SETa."
  keys Enter
  wait_gone "Magazyn został przypisany do SETa."
}
