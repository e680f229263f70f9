# Shared steps of the collector scripts (sourced after e2e_lib.sh, e2e_setup and
# warehouse_e2e_lib.sh): the stand-in loader with its data file, a device added in the register,
# and the download of its data up to the document the application opens.

# The collector's loader FREAD.EXE in KOLEKTOR (tests/devices/collectors/loader.py): it leaves
# the data file $1 with the records $2 (printf form).
collector_loader() {
  local here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  mkdir -p "$work/cwd/KOLEKTOR/device.out"
  cp "$here/../../devices/collectors/loader.py" "$work/cwd/KOLEKTOR/FREAD.EXE"
  chmod +x "$work/cwd/KOLEKTOR/FREAD.EXE"
  printf "$2" >"$work/cwd/KOLEKTOR/device.out/$1"
}

# The collector's loader of lookup files FLOAD.EXE in KOLEKTOR (the same stand-in): it checks
# its command line and keeps each file it is sent in KOLEKTOR/device.in.
collector_sender() {
  local here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  mkdir -p "$work/cwd/KOLEKTOR"
  cp "$here/../../devices/collectors/loader.py" "$work/cwd/KOLEKTOR/FLOAD.EXE"
  chmod +x "$work/cwd/KOLEKTOR/FLOAD.EXE"
}

# In a C8000's goods list after F7 (or F8/F9): lookup file $1 built (a goods code repeated on
# the list let through), the loader proposed in the instructions confirmed, and its end told.
collector_lookup_sent() {
  local i
  for ((i = 0; i < 300; i++)); do
    if on_screen "Chcesz przesłać plik Lookup$1"; then keys T; sleep 0.3; fi
    if on_screen "Przerwać tworzenie pliku lookup$1 ?"; then keys N; sleep 0.3; fi
    on_screen "Ładowanie pliku Lookup$1:" && break
    sleep 0.1
  done
  wait_for "Ładowanie pliku Lookup$1:"
  settled
  keys C-w
  wait_for "Chcesz załadować pliku do kolektora?"
  keys T
  wait_for "zakończone !"
  keys Enter
  wait_gone "zakończone !"
}

# From the main menu: "Słowniki", "Kolektory danych" on an empty register, a C8000 named
# "Magazyn" added with port 2, speed 57600 and the application $2 positions after the first
# (its name $1 shown in the register afterwards).
collector_added() {
  wait_for "$MAIN_MENU"
  keys End # "Słowniki"
  keys Enter
  wait_for "Kolektory danych"
  keys Down Down
  keys Enter
  wait_for "Baza urządzeń jest pusta"
  keys T
  wait_for "Wybierz kolektor"
  keys Down Enter
  wait_for "Parametry kolektora"
  type_text "Magazyn"
  keys Enter # the name
  keys Enter # the communication kind
  keys BSpace BSpace BSpace
  type_text "2"
  keys Enter # port 2
  keys Right # the speed: 57600
  keys Enter
  for ((i = 0; i < $2; i++)); do keys Right; done
  settled
  keys C-w
  # Saved, the device's goods table is made; its message stands over the register, which
  # shows the new device already.
  for ((i = 0; i < 100; i++)); do
    if on_screen "Chcesz zapisać dane ?"; then keys T; fi
    on_screen "Indeksy utworzone poprawnie!" && break
    sleep 0.1
  done
  wait_for "Indeksy utworzone poprawnie!"
  wait_for "$1"
  keys Enter
  wait_gone "Indeksy utworzone poprawnie!"
  wait_for "Magazyn"
  settled
}

# F8 in the register: "Odczyt danych z kolektora", the data file alone, the loader as proposed;
# ends where the document the application names opens.
collector_download() {
  keys F8
  collector_read_data
}

# From the operations menu: "Odczyt danych z kolektora" as collector_download goes on.
collector_read_data() {
  wait_for "Wybór opcji"
  keys End Enter
  wait_for "Ściąganie danych z kolektora"
  keys Enter # "Data file"
  wait_for "Instrukcja obsługi kolektora"
  keys C-w
  wait_for "Chcesz odebrać plik z kolektora?"
  keys T
  wait_for "zostało zakończone!"
  keys Enter
}

# From the document's item list: saved, then the operations menu, the register and the program
# left.
collector_saved_and_left() {
  keys C-w
  finish_save "Wybór opcji"
  collector_left
}

# From the operations menu: the register and the program left.
collector_left() {
  wait_for "Wybór opcji"
  keys Escape
  wait_for "Kolektory danych"
  keys Escape
  settled
  if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
  wait_for "Urządzenia SET" # the register closed, "Słowniki" open
  keys Escape
  leave_program
  e2e_expect_end 0
}
