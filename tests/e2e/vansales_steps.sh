# The steps the van-sales end-to-end scripts share: the device register ("Urządzenia SET")
# opened and left, a device added with warehouse 2, and the tables read by an outside reader
# (vansales_tables.py, on the Python path of the scripts' readers).
# Sourced after e2e_lib.sh and e2e_setup; `data` is the demo enterprise's data folder.
PY=/usr/bin/python3
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"

data="$cfg/P0001"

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

# The program started on the demo enterprise and branch, in the device register.
start_in_register() {
  e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
  open_register
}

# A first run of the program that registers the device with warehouse 2; `folder` is then its
# device warehouse folder.
register_device_with_warehouse_2() {
  start_in_register
  add_device_with_warehouse_2
  leave_register
  folder="$(find "$data" -maxdepth 1 -iname 'SET002' | head -n 1)"
  [ -n "$folder" ] || e2e_fail "no device warehouse folder SET002"
}

# The stand-in transfer program put in the SET folder under the name $1.
install_transfer_program() {
  mkdir -p "$work/cwd/SET"
  cp "$(dirname "${BASH_SOURCE[0]}")/../devices/vansales/transfer/set_transfer.py" \
    "$work/cwd/SET/$1"
  chmod 700 "$work/cwd/SET/$1"
}

# In the register on the device: a load run (F9) through a stand-in transfer program in the SET
# folder that keeps what it was given (in SET/loaded, its arguments in SET/calls.txt); the
# customer file holds $1 customers; the program is named $2 (set126.exe unless given).
load_device() {
  install_transfer_program "${2:-set126.exe}"
  wait_for "Van 1"
  keys F9
  wait_for "Chcesz załadować urządzenie SET ?"
  keys T
  wait_for "został utworzony poprawnie !"
  keys Enter
  wait_for "Wprowadzona ilość w pliku: $1"
  keys Enter
  wait_gone "Wprowadzona ilość w pliku: $1"
}
