#!/usr/bin/env bash
# The fiscal printer of a branch from the menu on a fresh demo folder ("Drukarka fiskalna"): a
# printer configured in the device register ("Konfiguracja urządzeń fiskalnych"), the VAT rates
# given their fiscal rates ("Stawki fiskalne"), the fiscal day begun, PLU numbers and fiscal
# names given to all goods ("Zmiana danych fiskalnych"), a receipt of three goods with the
# buyer's NIP ("Paragon"), and the shift closed with its report. An outside reader
# (python3-dbf) then finds the printer in FISK_URZ, the closed shift in FISK_ZM, the goods
# numbered, the receipt once in NAGLOWEK and POZYCJE and the stock lower by what was sold; the
# virtual printer's journal in the data folder holds the day, the receipt and the report. A
# packaging-return receipt ("Paragon zwrotu opakowań") takes two packagings back: saved on the
# deposit kind, the packaging's stock up by two, printed as a packaging return. A run with the
# printer's fault profile refusing the second line of a receipt leaves no receipt, the kind's
# number counter back and the stock as before. A last receipt on an FP600 is paid partly in cash
# and partly by card.
# Usage: fiscal_receipt_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
# The checks read the tables and the printer's journal through fiscal_tables.py beside this script.
export PYTHONPATH="$(cd "$(dirname "$0")" && pwd)"

# The suite's dictionary of device kinds comes with the folder (the fiscal printer kind and the
# SYSTEM 600/ALFA one among them): nothing is added to it here.
slo="$(find "$data" -maxdepth 1 -iname 'FISK_SLO.dbf' | head -n 1)"
[ -n "$slo" ] || e2e_fail "no FISK_SLO in the demo folder"

# The demo numbers packaging from 900000: the printer's PLU range takes them.
printf '[drukarka]\r\nmax_plu=999999\r\n' >"$data/FISKDRUK.INI"

# The stock of a goods item in warehouse 1 (its card's quantity).
stock_of() {
  "$PY" - "$data" "$1" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
print([r.ilosc for r in t if not dbf.is_deleted(r) and r.filt.strip() == '11'
       and r.material.strip() == sys.argv[2] and r.magazyn == 1])
PY
}

# receipt_line CODE QUANTITY GROSS: a line of the item list; GROSS is the receipt's total after it.
receipt_line() {
  settled
  local total
  # The totals line groups the thousands with blanks, as the lines' values are.
  total="$(printf 'BRUTTO:%16s' "$(sed -E ':a;s/^([0-9]+)([0-9]{3})/\1 \2/;ta' <<<"$3")")"
  add_line "$1" "$2" "$total"
}

# Saves the document from its end menu until the fiscal menu is back (the receipt printed or
# refused on the way): the notes of the postings confirmed; in the change window CASH handed over
# in cash (none when empty).
save_receipt() {
  local cash="${1:-}" shot
  keys Escape
  wait_for "ZAPISANIE DANYCH"
  keys Up Up Enter
  for ((n = 0; n < 600; n++)); do
    e2e_look
    if [[ $shot == *"Wprowadź formę płatności"* ]]; then
      keys Enter
      wait_gone "Wprowadź formę płatności"
    elif [[ $shot == *"Wydawanie reszty"* ]]; then
      if [ -n "$cash" ]; then
        settled
        type_text "$cash"
        keys Enter
        settled
      fi
      keys C-w
      wait_gone "Wydawanie reszty"
    elif [[ $shot == *"Zaksięgowano dokument"* ]]; then
      keys Enter
      wait_gone "Zaksięgowano dokument"
    elif [[ $shot == *"Pozycja została włączona do modułu VAT !"* ]]; then
      keys Enter
      wait_gone "Pozycja została włączona do modułu VAT !"
    elif [[ $shot == *"Wydruk paragonu zakończony pomyślnie."* ]]; then
      # the printout's note closes by itself after some seconds, or at once with Enter (which
      # it takes for itself)
      keys Enter
      wait_gone "Wydruk paragonu zakończony pomyślnie."
    elif [[ $shot == *"Informacja z drukarki fiskalnej"* ]]; then
      keys Enter
      sleep 0.5
    elif [[ $shot == *"Konfiguracja urządzeń fiskalnych"* ]]; then
      return 0
    else
      [ -s "$work/rc.$S" ] && e2e_fail "the program ended while saving the receipt"
      sleep 0.1
    fi
  done
  e2e_fail "the receipt's save did not end"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"

# The register of the branch is empty: a printer added.
add_printer_device "Kasa 1"
# A SYSTEM 600/ALFA register beside it gets its dial-up modem (Ctrl+F4): the maker's password
# is offered masked and stored with the telephone number; the link configuration file follows.
keys IC
wait_for "Czy dopisać nowe urządzenie ?"
keys T
wait_for "SYSTEM 600/ALFA"
# The fifth kind of the folder's dictionary.
keys Down Down Down Down Enter
wait_for "Parametry SYSTEM 600/ALFA"
type_text "Kasa 2"
keys C-w
wait_for "Kasa 2"
keys Down C-F4
wait_for "Konfiguracja modemu"
on_screen "QUIRTVAN" && e2e_fail "the modem password is on the screen"
keys Down
type_text "555100"
keys C-w
wait_gone "Konfiguracja modemu"
"$PY" - "$data" <<'PY' || e2e_fail "the modem settings were not stored"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/FISK_URZ.dbf', codepage='cp852')
t.open()
rows = [(r.rodz_wybie, r.nrtel.strip(), r.autoryz.strip()) for r in t
        if not dbf.is_deleted(r) and r.opis.strip() == 'Kasa 2']
sys.exit(0 if rows == [('P', '555100', 'QUIRTVAN')] else 1)
PY
keys Escape
wait_gone "Zdefiniowane urządzenia"
keys Escape

# The fiscal rates: 23 % A, 8 % B, 5 % C, 0 % D, exempt G, not subject to VAT none.
kind_fiscal_rates 1 DRUKARKA

# The fiscal day begun, then the goods get PLU numbers and fiscal names.
begin_fiscal_day

# A receipt of three goods with the buyer's NIP: the printer journal records it whole.
before_a5="$(stock_of A000005)"
before_t1="$(stock_of T000001)"
before_a7="$(stock_of A000007)"
receipt_header
receipt_line A000005 2 "475.28"
keys Down
receipt_line T000001 3 "1286.57"
keys Down
receipt_line A000007 1 "1466.24"
settled
keys S-F7
wait_for "NIP kupującego:"
type_text "5261040828"
settled
keys C-w
# A NIP of no customer of the register is kept when the operator says so.
wait_for "Chcesz go wprowadzić mimo to?"
keys T
wait_gone "F2-Wybór kontrahenta"
save_receipt
# Back in the fiscal menu the key help is the menu's own: the receipt's keys are not left on it.
wait_for "Enter-Wybór,Esc-Powrót"
on_screen "F6-Nagłówek" && e2e_fail "the receipt's key help is left on the fiscal menu"
keys Escape

# A packaging-return receipt ("Paragon zwrotu opakowań"): two packagings taken back on the
# deposit kind; the printer records it as a packaging return and the packaging's stock grows.
pack="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
cards = [r.material.strip() for r in t if not dbf.is_deleted(r) and r.filt.strip() == '11'
         and r.grupa == 'o' and r.magazyn == 1 and r.przeds == '0001' and r.zaklad == '1']
lots = {r.material.strip() for r in t if not dbf.is_deleted(r) and r.filt == '0 '
        and r.magazyn == 1}
print(sorted(c for c in cards if c in lots and cards.count(c) == 1)[0])
PY
)"
[ -n "$pack" ] || e2e_fail "no packaging in the demo folder"
before_pack="$(stock_of "$pack")"
fiscal_entry 2
wait_for "Obrót opakowaniami dla drukarki fiskalnej"
wait_for "Enter-Potwierdzenie,Esc-Rezygnacja"
keys Enter
wait_for "Dokument kaucyjny"
keys Enter
for ((n = 0; n < 100; n++)); do
  e2e_look
  if [[ $shot == *"Chcesz zmienić sposób obliczania cen na dokumencie ?"* ]]; then
    keys T
    sleep 0.3
  elif [[ $shot == *"F2-Nr paragonu wg drukarki"* ]]; then
    break
  else
    sleep 0.1
  fi
done
wait_for "F2-Nr paragonu wg drukarki"
keys Enter
# The markup and individual-discount hints, each left at "Nie".
wait_for "Czy podpowiedź ceny z narzutem"
keys Enter
wait_for "Czy wpisać podpowiedź bonifikaty"
keys Enter
# The line browse opens the goods field of its first line over the goods cell: the code fills
# the line and entry goes on to its quantity, whose field Enter opens.
wait_for "│ Jm " # the browse's unit column
settled
type_text "$pack"
keys Enter
settled
wait_for "Naz. "
keys Enter
settled
type_text "-2"
keys Enter
settled
save_receipt
keys Escape

fiscal_entry 4
wait_for "Wybierz rodzaj raportu :"
keys Z
wait_for "Wprowadź nazwę zmiany :"
type_text "RANO"
keys Enter
wait_for "Wydrukować raport obrotu opakowaniami?"
keys N
wait_gone "Wydrukować raport obrotu opakowaniami?"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$cfg" <<'PY' || e2e_fail "the tables do not hold the printer and its shift"
import sys
from functools import partial
import fiscal_tables
data, cfg = sys.argv[1], sys.argv[2]
table = partial(fiscal_tables.table, data)

urz = [r for r in table('FISK_URZ') if r.przeds == '0001' and r.zaklad == '1']
assert [(r.kodurz, r.kodslo, r.opis.strip()) for r in urz] == [
    ('  1', '  1  1', 'Kasa 1'), ('  2', '  2  4', 'Kasa 2')], urz
zm = [(r.zaklad, r.kodurz, r.zmiana, r.nazwa_zm.strip()) for r in table('FISK_ZM')]
assert zm == [('1', '  1', '     0', 'RANO')], zm
names = [r.split()[0] for r in fiscal_tables.journal_records(data)]
assert 'DOBA-POCZATEK' in names and 'RAPORT-ZMIANY' in names, names

# The goods of the branch got PLU numbers and fiscal names.
cards = [r for r in table('STAN_MAG') if r.przeds == '0001' and r.zaklad == '1'
         and r.filt.strip() == '11' and r.vat_symbol != 'A']
assert cards and all(r.plu.strip() and r.nazwa_fis.strip() for r in cards), \
    [(r.material, r.plu, r.nazwa_fis) for r in cards if not r.plu.strip()]

# The receipt once in the tables, with its three lines and the buyer's NIP.
pa = [r for r in table('NAGLOWEK') if r.dokument == 'Pa ']
assert len(pa) == 1, [(r.dokument, r.nr_dowodu) for r in pa]
assert pa[0].nip_parag.replace('-', '').strip() == '5261040828', pa[0].nip_parag
lines = [r for r in table('POZYCJE') if r.odnosnik == pa[0].odnosnik and r.nr_poz.strip() != '0']
assert sorted(r.material.strip() for r in lines) == ['A000005', 'A000007', 'T000001'], lines

# The printer's journal: the receipt with its three lines, the NIP and its payment.
records = fiscal_tables.journal_records(data)
begin = max(i for i, r in enumerate(records)
            if r.startswith('PARAGON-POCZATEK') and 'zwrot_opakowan' not in r)
end = next(i for i in range(begin, len(records)) if records[i].startswith('PARAGON nr='))
receipt = records[begin:end + 1]
assert sum(r.startswith('LINIA ') for r in receipt) == 3, receipt
assert any(r.startswith('NIP nip=5261040828') for r in receipt), receipt
assert any(r.startswith('PLATNOSC') and 'kwota=1466.24' in r for r in receipt), receipt
assert any(r.startswith('PARAGON nr=') and 'suma=1466.24' in r for r in receipt), receipt
PY

# The packaging return once in the tables on the deposit kind, its packaging's stock 2 higher,
# and the printer's journal holds it as a packaging return of one line.
after_pack="$(stock_of "$pack")"
"$PY" - "$data" "$pack" "$before_pack" "$after_pack" <<'PY' || e2e_fail "the packaging return is not as entered"
import ast, sys
from functools import partial
import fiscal_tables
data, pack = sys.argv[1], sys.argv[2]
before, after = ast.literal_eval(sys.argv[3]), ast.literal_eval(sys.argv[4])
table = partial(fiscal_tables.table, data)

kp = [r for r in table('NAGLOWEK') if r.dokument == 'Kp ']
assert len(kp) == 1, [(r.dokument, r.nr_dowodu) for r in kp]
assert kp[0].kodurzfisk.strip(), kp[0].kodurzfisk
lines = [r for r in table('POZYCJE') if r.odnosnik == kp[0].odnosnik and r.nr_poz.strip() != '0']
assert [(r.material.strip(), r.ilosc) for r in lines] == [(pack, -2)], lines
assert abs(after[0] - before[0] - 2) < 1e-6, (before, after)
records = fiscal_tables.journal_records(data)
begin = [i for i, r in enumerate(records) if r.startswith('PARAGON-POCZATEK') and 'zwrot_opakowan=T' in r]
assert len(begin) == 1, records
end = next(i for i in range(begin[0], len(records)) if records[i].startswith('PARAGON nr='))
assert sum(r.startswith('LINIA ') for r in records[begin[0]:end]) == 1, records[begin[0]:end]
PY

# The stock of the three goods went down by what was sold.
after_a5="$(stock_of A000005)"
after_t1="$(stock_of T000001)"
after_a7="$(stock_of A000007)"
"$PY" - "$before_a5" "$after_a5" "$before_t1" "$after_t1" "$before_a7" "$after_a7" <<'PY' ||
import ast, sys
v = [ast.literal_eval(a) for a in sys.argv[1:]]
for (before, after), sold in zip([(v[0], v[1]), (v[2], v[3]), (v[4], v[5])], [2, 3, 1]):
    assert len(before) == 1 and abs(before[0] - after[0] - sold) < 1e-6, (before, after, sold)
PY
  e2e_fail "the stock did not go down by the receipt"

# The printer's fault profile refuses the second line of the next receipt: the receipt is
# deleted again, its number given back, and the stock is as before.
printf '[drukarka]\r\nmax_plu=999999\r\n[bledy]\r\nodrzuc_linie=2\r\n' >"$data/FISKDRUK.INI"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
receipt_header
receipt_line A000005 1 "237.64"
keys Down
receipt_line T000001 1 "508.07"
save_receipt
keys Escape
leave_program
e2e_expect_end 0
[ "$(stock_of A000005)" = "$after_a5" ] && [ "$(stock_of T000001)" = "$after_t1" ] ||
  e2e_fail "the refused receipt changed the stock"
"$PY" - "$data" <<'PY' || e2e_fail "the refused receipt stayed in the tables"
import sys
from functools import partial
import fiscal_tables
data = sys.argv[1]
table = partial(fiscal_tables.table, data)

pa = [r for r in table('NAGLOWEK') if r.dokument == 'Pa ']
assert len(pa) == 1, [(r.nr_dowodu, r.odnosnik) for r in pa]
kind = [r for r in table('DOKUMENT') if r.przeds == '0001' and r.zaklad == '1' and r.dokument == 'Pa ']
assert kind and kind[0].nr_dow_os == 1, [r.nr_dow_os for r in kind]
records = fiscal_tables.journal_records(data)
assert records[-1].startswith('ANULOWANY'), records[-3:]
PY

# A receipt paid partly in cash and partly by card on an FP600 that proposes the payment form:
# the form confirmed as "Karta" before the save, 100.00 handed over in cash in the change window;
# the printer records both payments.
printf '[drukarka]\r\nrodzina=FP600\r\nforma_platnosci=1\r\nproponowana_forma=Karta\r\nmax_plu=999999\r\n' \
  >"$data/FISKDRUK.INI"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
receipt_header
receipt_line A000005 1 "237.64"
save_receipt 100
keys Escape
leave_program
e2e_expect_end 0
"$PY" - "$data" <<'PY' || e2e_fail "the receipt paid in cash and by card is not as paid"
import sys
from functools import partial
import fiscal_tables
data = sys.argv[1]
table = partial(fiscal_tables.table, data)

pa = [r for r in table('NAGLOWEK') if r.dokument == 'Pa ']
assert len(pa) == 2, [(r.nr_dowodu, r.odnosnik) for r in pa]
assert pa[-1].forma_plat.strip() == 'Karta', pa[-1].forma_plat
records = fiscal_tables.journal_records(data)
begin = max(i for i, r in enumerate(records) if r.startswith('PARAGON-POCZATEK'))
receipt = records[begin:]
pays = [r for r in receipt if r.startswith('PLATNOSC')]
# The journal holds the printer's code page (read as latin-1): the form in its own letters.
cash = 'Gotówka'.encode('cp852').decode('latin-1')
assert pays == ['PLATNOSC forma=' + cash + ' | kwota=100.00', 'PLATNOSC forma=Karta | kwota=137.64'], receipt
assert any(r.startswith('PARAGON nr=') and 'suma=237.64' in r for r in receipt), receipt
PY
echo "ok"
