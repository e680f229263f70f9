#!/usr/bin/env bash
# The outgoing e-invoice end to end: on a fresh demo data folder (brelstan lays the FA(3) schema
# set down with it) the invoice kind Fa is set to make its e-invoice on every save; an invoice
# is saved in the program; its FA(3) file exists, is recorded in the header's plik_ksef (read
# with python3-dbf) and conforms to the official schema (checked by xmllint, offline).
# Then the outgoing queue (menu KSeF, first entry) takes the file in; the row is marked and
# handed off, which writes the month's hand-off INI file and sets the row's status; an edit of
# the posted invoice declined in the register leaves it handed off; a KSeF
# number written into the row and the header as the sender would is shown in the queue, and
# the invoice is refused for editing.
set -euo pipefail
unset ZEL_E2E_DEMO  # a fresh folder of our own, not the run's shared copy
source "$(dirname "$0")/../app_zelmoran/e2e_lib.sh"
source "$(dirname "$0")/einvoice_lib.sh"
e2e_setup "$@"
E2E_LEDGER_SKIP="index: the script writes the sender's KSeF number into KSEF_EXP without its index"

data="$cfg/P0001"
PY=/usr/bin/python3
shared="${ZEL_SHARED_DIR:-$(dirname "$0")/../../../../shared}"
command -v xmllint >/dev/null || { echo "xmllint is not installed"; exit 77; }

[ -f "$cfg/KSeF/Wzor/3.0/schemat,xsd" ] || e2e_fail "brelstan laid down no FA(3) schema"

# The kind Fa makes its e-invoice on every save.
einvoice_on_every_save "$cfg"

SAVE_ANSWERS=(
  "Czy wrócić do dokumentu celem dokonania obliczeń ?|N"
  "Oznaczenia JPK dokumentu sprzedaży|C-w"
  "═Dane dodatkowe═|@accept_data_window"
  "═Dane dodatkowe (cd.)═|@accept_data_page"
  "Chcesz utworzyć plik XML dla dokumentu?|T"
  "Plik jest gotowy do przesłania do KSeF.|Enter|!"
  "Czy przesłać informacje do modułu|T"
  "Informacje dla rozrachunków|C-w"
  "Czy dokonać płatności dokumentu ?|N"
  "Pozycja została włączona do rozrachunków !|Enter|!"
  "Pozycja została włączona do modułu VAT !|Enter|!"
  "Czy wprowadzanie nowego dokumentu ?|N"
  "Zaksięgowano dokument|Enter|!"
)
finish_save() {
  local shot entry text key gone answered
  for ((n = 0; n < 600; n++)); do
    e2e_look
    [[ $shot == *"Wykryto błędy w pliku XML."* ]] && e2e_fail "the e-invoice failed its check"
    [[ $shot == *"Tworzenie pliku XML."* ]] && e2e_fail "the e-invoice was refused"
    answered=""
    for entry in "${SAVE_ANSWERS[@]}"; do
      IFS='|' read -r text key gone <<<"$entry"
      if [[ $shot == *"$text"* ]]; then
        give_answer "$key"
        [ "$gone" = "!" ] && wait_gone "$text"
        answered=1
        break
      fi
    done
    [ -n "$answered" ] && continue
    if [[ $shot == *"Ins-Dodanie dokumentu"* ]]; then
      return 0
    elif [[ $shot == *"Wydawanie reszty"* ]]; then
      keys C-w
      sleep 0.5
    else
      [ -s "$work/rc.$S" ] && e2e_fail "the program ended while saving"
      sleep 0.1
    fi
  done
  e2e_fail "the save did not end"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home Down Down
keys Enter
wait_for "Przegląd i edycja dokumentów"
keys Enter
wait_for "Ins-Dodanie dokumentu"
keys IC
wait_for "Czy dodać nowy dokument ?"
keys T
wait_for "Sprzedaż niedokumentowana"
keys Enter
wait_for "NOWY"
keys F4
wait_for "AGRO15"
keys Enter
wait_for "Kontrahent: AGRO15"
keys Enter
wait_for "Dokument Fa"
keys Enter
wait_for "Data dostawy"
keys Enter
keys Enter
wait_for "Wpisać podp. bonif. indywidualnej ?"
keys Enter
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"
sleep 0.5
type_text "M000013"
keys Enter
wait_for "Naz. Deska sosnowa 13"
type_text "2"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "% bon."
keys Enter
keys Enter
keys Escape
wait_for "ZAPISANIE DANYCH"
keys Up
keys Up
keys Enter
finish_save
keys Escape
register_left_to "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

# The header names its file, the file is in the export folder and conforms to the schema.
# The last invoice's e-invoice file and the invoice's number as the document holds it.
found="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
last = None
for r in t:
    if not dbf.is_deleted(r) and r.dokument == 'Fa ' and r.plik_ksef.strip():
        last = r.plik_ksef.strip() + '|' + r.nr_dowodu.strip()
print(last or '')
PY
)"
name="${found%%|*}"
number="${found#*|}"
[ -n "$name" ] || e2e_fail "no invoice header names its e-invoice file"
file="$(find "$data" -ipath "*/KSEF_XML/Eksport/$name" | head -n 1)"
[ -f "$file" ] || e2e_fail "the e-invoice file $name is missing"
XML_CATALOG_FILES="$shared/schemas/catalog.xml" xmllint --nonet --noout \
  --schema "$shared/schemas/ksef/schemat_FA(3)_v1-0E.xsd" "$file" >"$work/xmllint.out" 2>&1 ||
  e2e_fail "the e-invoice does not conform: $(cat "$work/xmllint.out")"
# The number as the screens and the printout show it, without the program's kind code.
grep -qF "<P_2>$number</P_2>" "$file" || e2e_fail "the invoice number $number is not in the file"

# ---- the outgoing queue ------------------------------------------------------------------------
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_queue
wait_for "Chcesz obejrzeć raport z zapisywania plików XML?"
keys N
wait_for "Lista pozycji do wysłania do KSeF"
keys IC
sleep 0.5
keys Enter
wait_for "Czy chcesz wysłać zaznaczone dokumenty do KSeF?"
keys T
wait_for "Chcesz obejrzeć raport z eksportu plików XML do KSeF?"
keys N
wait_for "Lista pozycji do wysłania do KSeF"
back_to_main_menu
leave_program
e2e_expect_end 0

# ---- an edit declined while the invoice waits ------------------------------------------------
# The invoice posted into the book (its book position, as the ledger's posting writes it when
# the save has not): F4 in the register, yes to the edit, no to editing a posted document.
# Nothing is edited and the invoice stays handed off: its queue row and the copy the sender
# reads are kept (checked with the queue below), also once the editor opened and was left.
"$PY" - "$data" <<'PY' || e2e_fail "the invoice could not be marked posted"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data = sys.argv[1]
k = dbf.Table(data + '/KSEF_EXP.dbf', codepage='cp852')
k.open(dbf.READ_ONLY)
refs = [r.odnosnik for r in k if not dbf.is_deleted(r)]
k.close()
assert len(refs) == 1, refs
h = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
h.open(dbf.READ_WRITE)
for x in h:
    if not dbf.is_deleted(x) and x.odnosnik == refs[0] and x.zaklad == '1' and not x.lp:
        with x:
            x.lp = 12
h.close()
PY
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
# The demo's documents come first in the register's order; the saved invoice is the third row.
keys Home Down Down
sleep 0.5
keys F4
wait_for "Czy dokonać edycji dokumentu ?"
keys T
wait_for "Czy dopuścić do jego edycji ?"
on_screen "jest zaksięgowany !" || e2e_fail "the posted invoice's question does not say it is posted"
keys N
wait_gone "Czy dopuścić do jego edycji ?"
settled
# Yes to editing the posted invoice: the sales editor opens on its header, and Esc with "Tak"
# gives the editing up. Nothing is saved, so the invoice stays handed off as well.
keys F4
wait_for "Czy dokonać edycji dokumentu ?"
keys T
wait_for "Czy dopuścić do jego edycji ?"
keys T
wait_for "F2-Kontr/dok,F3/F4-Kontr,Enter-Potwierdzenie"
keys Escape
wait_for "Czy anulować dane ?"
keys T
wait_gone "F2-Kontr/dok,F3/F4-Kontr,Enter-Potwierdzenie"
wait_for "Ins-Dodanie dokumentu,Enter/F4-Edycja"
settled
keys Escape
register_left_to "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

ksef_no="5260250274-20261201-0102030405AB-01"
"$PY" - "$data" "$name" "$ksef_no" <<'PY' || e2e_fail "the queue or its hand-off file is wrong"
import glob, os, sys, configparser
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, name, ksef_no = sys.argv[1:4]
t = dbf.Table(data + '/KSEF_EXP.dbf', codepage='cp852')
t.open(dbf.READ_WRITE)
rows = [r for r in t if not dbf.is_deleted(r)]
assert len(rows) == 1, len(rows)
r = rows[0]
assert r.plik.strip() == name, r.plik
assert r.status == 1 and r.oper_kier == 's' and r.dokument == 'Fa ', (r.status, r.oper_kier)
inis = glob.glob(data + '/KSEF_XML/_1/*/*/*e.ini')
assert len(inis) == 1, inis
ini = configparser.ConfigParser()
ini.optionxform = str
ini.read(inis[0])
assert ini['Pliki']['LiczbaPlikow'] == '1', dict(ini['Pliki'])
assert ini['Pliki']['Plik_1'] == name
folder = ini['Przedsiebiorstwo']['Sciezka2XML']
assert os.path.isfile(os.path.join(folder, name)), folder
assert ini['Przedsiebiorstwo']['NIP'].strip()
# The sender's answer: the KSeF number in the row and in the document's header.
with r:
    r.nr_ksef = ksef_no
t.close()
h = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
h.open(dbf.READ_WRITE)
for x in h:
    if not dbf.is_deleted(x) and x.odnosnik == r.odnosnik and x.zaklad == '1':
        with x:
            x.nr_ksef = ksef_no
h.close()
PY

# The queue shows the number; the invoice can no longer be edited.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_queue
wait_for "Brak nowych plików XML w katalogu eksportu."
keys Enter
wait_for "Lista pozycji do wysłania do KSeF"
wait_for "$ksef_no"
keys Escape
register_left_to "Certyfikaty kodów QR"
keys Escape
wait_gone "Certyfikaty kodów QR"
keys Home Down Down
keys Enter
wait_for "Przegląd i edycja dokumentów"
keys Enter
wait_for "Ins-Dodanie dokumentu"
# The demo's documents come first in the register's order; the saved invoice is the third row.
keys Home Down Down
sleep 0.5
keys F4
wait_for "Czy dokonać edycji dokumentu ?"
keys T
wait_for "Dokument jest już przesłany do KSeF."
on_screen "$ksef_no" || e2e_fail "the refusal does not name the KSeF number"
keys Enter
sleep 0.5
keys Escape
register_left_to "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
echo "OK: $name"
