#!/usr/bin/env bash
# The e-invoice exchange end to end, on a fresh demo data folder in tmux: two invoices saved
# with their e-invoices; the outgoing queue (menu KSeF, first entry) takes them in and hands
# both off; the sender runs once against the stand-in server (loopback only) and writes their
# KSeF numbers and UPOs into the queue rows (read with python3-dbf), which the queue browse
# then shows; the stand-in serves one invoice received by the enterprise, the sender fetches it
# into the import folder and DOKI_IMP, and the received register (menu KSeF, second entry)
# lists it.
# Usage: ksef_sender_e2e.sh <zelmoran> <brelstan> <app_memcheck|none> <ksef_sender> <ksef_stand_in_server>
set -euo pipefail
unset ZEL_E2E_DEMO  # a fresh folder of our own, not the run's shared copy
sender="$4"
stand_in="$5"
source "$(dirname "$0")/../e2e/app_zelmoran/e2e_lib.sh"
source "$(dirname "$0")/../e2e/einvoice/einvoice_lib.sh"
e2e_setup "$1" "$2" "$3"

data="$cfg/P0001"
PY=/usr/bin/python3

# The kind Fa makes its e-invoice on every save.
einvoice_on_every_save "$cfg"

# The saves make the e-invoice file.
for i in "${!SAVE_ANSWERS[@]}"; do
  [ "${SAVE_ANSWERS[$i]}" = "Chcesz utworzyć plik XML dla dokumentu?|N" ] &&
    SAVE_ANSWERS[$i]="Chcesz utworzyć plik XML dla dokumentu?|T"
done
SAVE_ANSWERS+=("Plik jest gotowy do przesłania do KSeF.|Enter|!")

save_one_invoice() {
  new_invoice_to_discount_question
  keys Enter
  wait_for "Podpowiedź ceny z narzutem ?"
  keys Enter
  wait_for "Struktura stawkowa"
  sleep 0.5
  type_text "M000013"
  keys Enter
  wait_for "Naz. Deska sosnowa 13"
  type_text "$1"
  sleep 0.4  # a digit typed in the item list waits for a scanner burst
  keys Enter
  wait_for "% bon."
  keys Enter
  keys Enter
  save_invoice
  keys Escape
  register_left_to "$MAIN_MENU"
  # The submenu stays open after the register: closed, so the next walk starts at the top.
  wait_for "Przegląd i edycja dokumentów"
  keys Escape
  wait_gone "Przegląd i edycja dokumentów"
}


# ---- two invoices, handed off from the queue ---------------------------------------------------
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
save_one_invoice 2
save_one_invoice 3
open_queue
wait_for "Chcesz obejrzeć raport z zapisywania plików XML?"
keys N
wait_for "Lista pozycji do wysłania do KSeF"
keys M-+  # mark every row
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

# ---- the sender against the stand-in server ------------------------------------------------------
srv="$work/ksef"
mkdir -p "$srv"
"$stand_in" "$srv" 150 >"$srv/numbers.txt" 2>"$srv/stderr.txt" &
srv_pid=$!
stop_stand_in() { touch "$srv/stop"; wait "$srv_pid" 2>/dev/null || true; }
for ((n = 0; n < 100; n++)); do [ -s "$srv/url.txt" ] && break; sleep 0.1; done
[ -s "$srv/url.txt" ] || e2e_fail "the stand-in server did not start"
url="$(cat "$srv/url.txt")"
token="$work/ksef-token"
install -m 600 /dev/null "$token"
echo "test-token-0001" >"$token"
nip="$("$PY" - "$cfg" <<'PY'
import sys, re
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/PRZEDS.dbf', codepage='cp852')
t.open()
for r in t:
    if not dbf.is_deleted(r) and r.przeds.strip() == '0001':
        print(re.sub(r'\D', '', r.nip))
PY
)"
[ ${#nip} -eq 10 ] || e2e_fail "the enterprise has no NIP ($nip)"
run_sender() {
  "$sender" --dane "$data" --raz --adres "$url" --plik-ca "$srv/stand_in_ca.pem" \
    --plik-tokena "$token" "$@" 2>>"$work/sender.err" ||
    { stop_stand_in; e2e_fail "the sender failed: $(tail -n 20 "$data/KSEF_XML/ksef_sender.log")"; }
}
run_sender --tylko-wysylka

# Each row's file and KSeF number, one pair a line.
pairs="$("$PY" - "$data" <<'PY'
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
def crc8(text):
    crc = 0
    for c in text.encode():
        crc ^= c
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return '%02X' % crc
data = sys.argv[1]
t = dbf.Table(data + '/KSEF_EXP.dbf', codepage='cp852')
t.open()
rows = [r for r in t if not dbf.is_deleted(r)]
assert len(rows) == 2, len(rows)
numbers = []
for r in rows:
    n, upo = r.nr_ksef.strip(), r.upo.strip()
    assert len(n) == 35 and crc8(n[:32]) == n[33:], n
    assert upo == 'UPO_' + n + '.xml', upo
    found = glob.glob(data + '/KSEF_XML/_1/*/*/EOdczyt/' + upo)
    assert len(found) == 1, upo
    print(r.plik.strip(), n)
    numbers.append((r.odnosnik, n))
h = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
h.open()
headers = {r.odnosnik: r for r in h if not dbf.is_deleted(r)}
for ref, n in numbers:
    assert headers[ref].nr_ksef.strip() == n, (ref, headers[ref].nr_ksef)
    assert headers[ref].data_ksef.strftime('%Y%m%d') == n[11:19], headers[ref].data_ksef
assert not glob.glob(data + '/KSEF_XML/_1/*/*/*e.ini')
assert len(glob.glob(data + '/KSEF_XML/_1/*/*/*.wyk')) == 1
PY
)" || { stop_stand_in; e2e_fail "the queue rows lack their KSeF numbers or UPOs"; }

declare -A number_of
while read -r file n; do number_of[$file]=$n; done <<<"$pairs"
numbers="${number_of[*]}"

# The queue browse shows each row's number: the detail window of the row under the cursor
# names the row's file, and beside it the number that file's row holds. The browse lists the
# rows in its own order (kind, date, number), so each number is found by its document.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_queue
wait_for "Brak nowych plików XML w katalogu eksportu."
keys Enter
wait_for "Lista pozycji do wysłania do KSeF"
declare -A shown
previous=""
for ((row = 0; row < ${#number_of[@]}; row++)); do
  [ "$row" -eq 0 ] || keys Down
  file=""
  for ((try = 0; try < 100; try++)); do
    file="$(screen_line "│ Plik: " | sed -e 's/.*Plik: \([^ │]*\).*/\1/')"
    [ -n "$file" ] && [ "$file" != "$previous" ] && break
    sleep 0.1
  done
  [ -n "${number_of[$file]:-}" ] || e2e_fail "the detail window names no file of the queue ($file)"
  wait_for "${number_of[$file]}"
  wait_for "UPO: UPO_${number_of[$file]}.xml"
  shown[$file]=1
  previous="$file"
done
[ ${#shown[@]} -eq ${#number_of[@]} ] || e2e_fail "the browse showed ${#shown[@]} of ${#number_of[@]} rows"
back_to_main_menu
leave_program
e2e_expect_end 0

# ---- one received invoice ------------------------------------------------------------------------
sed -e "s|<NIP>5265877635</NIP>|<NIP>9512345678</NIP>|" -e "s|<NIP>7010002137</NIP>|<NIP>$nip</NIP>|" \
  -e "s|<P_2>FVS 1/2026</P_2>|<P_2>ZAKUP/77/2026</P_2>|" "$(dirname "$0")/received.xml" >"$srv/received.tmp"
mkdir -p "$srv/odebrane"
mv "$srv/received.tmp" "$srv/odebrane/1.xml"
for ((n = 0; n < 50; n++)); do [ -s "$srv/numbers.txt" ] && break; sleep 0.1; done
received="$(head -n 1 "$srv/numbers.txt")"
[ ${#received} -eq 35 ] || { stop_stand_in; e2e_fail "the stand-in took no received invoice"; }
run_sender --tylko-odbior
stop_stand_in
[ -f "$data/KSEF_XML/Import/$received.xml" ] || e2e_fail "the received invoice is not in the import folder"
[ ! -e "$data/KSEF_XML/BLOK_DOK.imp" ] || e2e_fail "BLOK_DOK.imp was left behind"
"$PY" - "$data" "$received" <<'PY' || e2e_fail "DOKI_IMP lacks the received invoice"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/KSEF_XML/DOKI_IMP.dbf', codepage='cp852')
t.open()
rows = [(r.plik_xml.strip(), r.nr_ksef.strip()) for r in t if not dbf.is_deleted(r)]
assert rows == [(sys.argv[2] + '.xml', sys.argv[2])], rows
PY

# The received register lists it.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_ksef_menu
keys Down
keys Enter
wait_for "Opcje importu danych z KSeF"
keys Enter
wait_for "Parametry importu z KSeF"
keys C-w
wait_gone "Parametry importu z KSeF"
wait_for "Opcje importu danych z KSeF"
keys Enter
wait_for "Liczba zaimportowanych plików:"
keys Enter
wait_for "Kopiowanie dokumentów zaimportowanych z KSeF"
wait_for "ZAKUP/77/2026" 30
# Out of the register and the import options.
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
leave_import_options
back_to_main_menu
leave_program
e2e_expect_end 0
echo "OK: $numbers / $received"
