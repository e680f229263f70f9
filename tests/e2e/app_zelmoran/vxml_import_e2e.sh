#!/usr/bin/env bash
# The suite-XML import on a fresh demo folder, of a file the export wrote there. The export
# ("Eksport dokumentów") writes the demo's two invoices and its correction into one file; the
# import's own menu ("Import dokumentów" beside it) sets the import folder on its general
# settings and, on the conversion settings, leaves the invoices without a conversion. The first
# run then reports both invoices as having none and the correction as a type it does not
# support, and ends well; the invoices converted again, the second run stops at the first
# invoice, whose sales posting is not there yet, and its report is printed to a file. An
# outside reader (python3-dbf) finds both runs in the file's report table beside it.
# Usage: vxml_import_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

PY=/usr/bin/python3
out="$work/vxml"
mkdir -p "$out"

open_vxml_entry() { # $1: 0 the export, 1 the import, 2 the export's settings
  wait_for "$MAIN_MENU"
  keys Home Down Down Enter
  wait_for "Przegląd i edycja dokumentów"
  keys End Up Enter # the submenu before "Zamówienia"
  wait_for "Eksport dokumentów"
  case "$1" in 1) keys Down ;; 2) keys Down Down ;; esac
  keys Enter
}

# From the import's menu, one run of the only file, its report asked for or not.
import_run() { # $1: T to print the report to the file $2
  wait_for "Wybór pliku z importem danych"
  keys Enter
  wait_for "Przeprowadzić import danych z wybranego pliku ?"
  keys T
  wait_for "Chcesz obejrzeć raport z jego przebiegu?" 30
  keys "$1"
  if [ "$1" = T ]; then
    settled
    choose_file_device "$2"
  fi
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_vxml_entry 2
wait_for "Parametry generowania plików w formacie XML"
keys C-y
type_text "$out"
keys Enter
wait_for "Generować bezpośrednio po wystawieniu dokumentu:"
settled
keys C-w
wait_gone "Parametry generowania plików w formacie XML"
keys Up Up Enter
wait_for "F10-Wykonanie" 30
keys F6
wait_for "Oznacz/Odznacz"
keys Space Space Space Enter
wait_gone "Oznacz/Odznacz"
keys F10
settled
choose_file_device "vxml_raport.txt"
wait_for "Plik eksportu VORNA-XML" 30
keys Enter
wait_for "Eksport do pliku zakończony pomyślnie" 30
keys Enter
wait_gone "Eksport do pliku zakończony pomyślnie"
wait_gone "F10-Wykonanie"
xml="$(find "$out" -name 'qx*.xml' | head -n 1)"
[ -n "$xml" ] || e2e_fail "no export file in $out: $(ls "$out")"

# The import's settings: its folder, and the invoices left without a conversion.
keys Down Enter
wait_for "Wykonanie importu"
keys Enter
wait_for "Parametry ogólne importu"
keys C-y
type_text "$out"
keys C-w
wait_gone "Parametry ogólne importu"
wait_for "Wykonanie importu"
keys Enter
wait_for "Na typ  Dokument"
settled
keys C-y C-w
wait_gone "Na typ  Dokument"
wait_for "Wykonanie importu"
keys Enter
import_run N
wait_for "Usunąć plik importu"
keys N
wait_gone "Import dokumentów z plików w formacie VORNA-XML"

# The invoices converted again: the run stops at the first one.
wait_for "Import dokumentów"
keys Enter
wait_for "Wykonanie importu"
keys Down Enter
wait_for "Na typ  Dokument"
settled
type_text "FV"
keys C-w
wait_gone "Na typ  Dokument"
wait_for "Wykonanie importu"
keys Enter
import_run T "vxml_import.txt"
wait_gone "Import dokumentów z plików w formacie VORNA-XML" 30
keys Escape
wait_gone "Eksport dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0

[ -f "$xml" ] || e2e_fail "the import file was deleted"
report="$(find "$work" -name 'vxml_import.txt' | head -n 1)"
[ -n "$report" ] || e2e_fail "no printed report"
grep -aqF "Raport z przebiegu importu danych w formacie VORNA-XML" "$report" ||
  e2e_fail "the printout: $(cat "$report")"
grep -aqF "Niezaimportowany" "$report" || e2e_fail "the printout: $(cat "$report")"

"$PY" - "${xml%.xml}.dbf" <<'PY' || e2e_fail "the report table does not hold the two runs"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open()
rows = [r for r in t if not dbf.is_deleted(r)]
assert all((r.przeds, r.zaklad, r.zkld_dok) == ('0001', '1', '1') for r in rows)
def run(n):
    sec = {int(r.sekcja): r.nazwa.strip() for r in rows if r.przebieg == n and r.nr_pola == 0}
    docs = sorted((int(r.nr_pola), r.nazwa.strip(), r.wartosc.strip())
                  for r in rows if r.przebieg == n and r.sekcja == 2 and r.nr_pola > 0)
    return sec, [(name, value) for _, name, value in docs]
sec, docs = run(1)
assert sec == {0: 'VORNA - Import danych', 1: 'Identyfikacja pliku', 2: 'Dokumenty',
               3: 'VORNA - koniec importu'}, sec
assert [d[0][:7] for d in docs] == ['FV Fa  ', 'FV Fa  ', 'ZF Fk  '], docs
assert docs[0][1] == docs[1][1] == 'Brak konwersji dla typu dokumentu: FV', docs
assert docs[2][1] == 'Niezaimportowany|Nieobslugiwany typ dokumentu|', docs
ident = {r.nazwa.strip(): r.wartosc.strip() for r in rows
         if r.przebieg == 1 and r.sekcja == 1 and r.nr_pola > 0}
assert ident['Wersja'] == '33.02' and ident['Producent'] == 'ZELMORAN', ident
sec, docs = run(2)
assert sec[3] == 'Import niedokonczony', sec
assert len(docs) == 1 and docs[0][0] == run(1)[1][0][0], docs
assert docs[0][1] == 'Niezaimportowany|Ta czynność nie jest jeszcze dostępna w programie.|', docs
PY
echo "ok"
