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

# The questions of a goods receipt's save answered as for any purchase, until the received
# e-invoices' browse is back.
RECEIPT_ANSWERS=(
  "Chcesz wybrać drugi format dokumentu?|N"
  "═Pierwszy format dokumentu═|Enter"
  "═Drugi format dokumentu═|Escape"
  "Oznaczenia JPK dokumentu zakupu|C-w"
  "═Dane dodatkowe═|@accept_data_window"
  "═Dane dodatkowe (cd.)═|@accept_data_page"
  "Wprowadź liczbę|Enter"
  "Czy drukować|N"
  "═Urządzenie wyjściowe═|Escape"
  "Czy zapisać dane ?|T"
  "Czy przesłać informacje do modułu|T"
  "Informacje dla rozrachunków|C-w"
  "Czy dokonać płatności dokumentu ?|N"
  "Pozycja została włączona do rozrachunków !|Enter"
  "Pozycja została włączona do modułu VAT !|Enter"
  "Zaksięgowano dokument|Enter"
)
finish_receipt_save() {
  local shot entry text key answered
  for ((n = 0; n < 250; n++)); do
    e2e_look
    answered=""
    for entry in "${RECEIPT_ANSWERS[@]}"; do
      IFS='|' read -r text key <<<"$entry"
      if [[ $shot == *"$text"* ]]; then
        give_answer "$key"
        # until the answer is read (the screen another one), so that it is not given twice
        [[ "$key" == @* ]] || answer_read "$shot"
        answered=1
        break
      fi
    done
    [ -n "$answered" ] && continue
    [[ $shot == *"Kopiowanie dokumentów zaimportowanych z KSeF"* ]] && return 0
    [ -s "$work/rc.$S" ] && e2e_fail "the program ended while saving"
    sleep 0.1
  done
  e2e_fail "the save did not end"
}

# From the main menu: the import parameters saved as proposed and the import run on the files of
# the import folder, COUNT of them read and saved, up to the browse of the received e-invoices.
read_received() {
  open_ksef_menu
  wait_for "E-faktury odebrane z KSeF"
  keys Down
  keys Enter
  wait_for "Opcje importu danych z KSeF"
  keys Enter
  wait_for "Parametry importu z KSeF"
  keys C-w
  wait_gone_past_notes "Parametry importu z KSeF" "Parametry zostały zapamiętane !"
  wait_for "Opcje importu danych z KSeF"
  keys Enter
  wait_for "Liczba zaimportowanych plików:            $1"
  on_screen "Liczba zapisanych dokumentów do bazy:     $1" || e2e_fail "not $1 documents saved"
  keys Enter
  wait_for "Kopiowanie dokumentów zaimportowanych z KSeF"
}

# The current row of the browse copied: the question answered, the header's proposals (kind,
# dates, numbers; the KSeF data filled in) taken up to the lines of the e-invoice.
copy_to_lines() {
  local n
  keys Enter
  wait_for "Skopiować dokument do modułu ZELMORAN?"
  keys T
  for ((n = 0; n < 15; n++)); do
    on_screen "Pozycje dokumentu KSeF" && return 0
    keys Enter
    sleep 0.5
  done
  wait_for "Pozycje dokumentu KSeF"
}

# The demo enterprise 0001 set to work in KSeF's test environment (PRZEDS ksef_srod "T"), by an
# outside writer before the program starts; $1 is the configuration folder.
enterprise_in_test_environment() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/PRZEDS.dbf', codepage='cp852')
t.open(dbf.READ_WRITE)
for r in t:
    if r.przeds.strip() == '0001':
        with r:
            r.ksef_srod = 'T'
PY
}

# From the main menu into the empty QR certificate register (menu KSeF, third entry), a new
# entry, and its F3 copy of downloaded certificates up to the list of the folder $1, whose
# file $2 is waited for.
downloaded_certificates_listed() {
  open_ksef_menu
  keys Down Down
  keys Enter
  wait_for "Czy dodać nowy certyfikat ?"
  keys T
  wait_for "Nowy certyfikat"
  keys F3
  wait_for "Katalog:"
  type_text "$1"
  keys Enter
  wait_for "$2"
}

# The certificate under the list's cursor copied, its name $1 waited for in the field and
# accepted, a password typed and the entry saved.
copy_certificate_and_save() {
  keys Enter
  wait_for "Skopiować certyfikat do katalogu docelowego KSeF?"
  keys T
  wait_gone "Skopiować certyfikat do katalogu docelowego KSeF?"
  wait_for "$1"
  keys Enter   # the name: its certificate file is there now
  sleep 0.3
  type_text "tajne-haslo"
  keys C-w
  wait_for "Czy zapisać certyfikat?"
  keys T
  wait_gone "Nazwa certyfikatu:"
  wait_for "$1"
}
