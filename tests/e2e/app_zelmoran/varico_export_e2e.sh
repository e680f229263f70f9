#!/usr/bin/env bash
# The Varico-Poznań export on a fresh demo folder. The settings are set on their screen
# ("Wprowadzanie", "Eksport do programów księgowych", "Parametry eksportu Varico": a target
# folder, Latin 2, a file after every save); the run "Eksport dokumentów Varico" takes a sales
# invoice and the demo's correction, marked in the generator's list, into the file of the day in
# the ledger variant (the business event typed once and assigned to every document of the run),
# and again in the commercial-books variant (the file replaced), and in the variant with VAT (its
# two passes: the books' block, then the VAT register's). python3 reads the fixed-width
# lines and finds each document's date, number and amounts as an outside reader (python3-dbf)
# finds them in NAGLOWEK and POZYCJE. Then a new invoice is saved in the variant with VAT: its
# one file holds the commercial books' lines and the VAT register's ledger lines.
# Usage: varico_export_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
out="$work/var"
mkdir -p "$out"

open_accounting_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Enter
  wait_for "Przegląd i edycja dokumentów"
  keys End Up Up Up Up Up Enter # the submenu before "Eksport dla sieci handlowych"
  wait_for "Eksport dokumentów EDI++"
}

run_export() { # $1: the variant's button (Enter for KPiR, Right Enter for the books), $2: report
  keys End Enter
  wait_for "Wybierz rodzaj eksportu"
  keys $1
  wait_for "F10-Wykonanie" 30
  keys F6
  wait_for "Oznacz/Odznacz"
  keys Space Down Space Enter # the first invoice and the correction
  wait_gone "Oznacz/Odznacz"
  keys F10
  settled
  choose_file_device "$2"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_accounting_menu
keys Home Down Down Enter
wait_for "Parametry generowania plików w formacie Varico-Poznań"
keys Right # Latin 2
settled
keys Down
settled
keys C-y
type_text "$out"
keys Enter
settled
keys Left # "Tak": a file after every save
settled
keys C-w
wait_gone "Parametry generowania plików w formacie Varico-Poznań"

# The ledger: the event typed for the first document and assigned to all.
run_export Enter var_raport1.txt
wait_for "Wprowadź opis zdarzenia gospodarczego" 30
type_text "Sprzedaz towarow"
keys Enter
wait_for "Wybierz, sposób przypisania zdarzenia:"
keys W # "Wszystkie"
wait_for "Eksport do pliku zakończony pomyślnie" 30
keys Enter
wait_gone "F10-Wykonanie" 30
day="$(date +%Y%m%d).txt"
[ -f "$out/$day" ] || e2e_fail "no file of the day: $(ls "$out")"

check() { # $1: ledger or books, $2: the file
  "$PY" - "$data" "$2" "$1" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, path, variant = sys.argv[1], sys.argv[2], sys.argv[3]
raw = open(path, 'rb').read()
assert raw.endswith(b'\r\n')
lines = [l.decode('cp852') for l in raw[:-2].split(b'\r\n')]
nagl = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852'); nagl.open()
poz = dbf.Table(d + '/POZYCJE.dbf', codepage='cp852'); poz.open()
heads = {r.odnosnik.strip(): r for r in nagl if not dbf.is_deleted(r) and r.zaklad == '1'}
want = [heads['1'], heads['5']]
if variant == 'ledger':
    w1 = [l for l in lines if len(l) == 200]
    assert len(w1) == 2, [len(l) for l in lines]
    for l, h in zip(w1, want):
        assert l[0:8] == h.data_dok.strftime('%d%m%Y'), l[0:8]
        assert l[8:24] == h.nr_dowodu.strip().ljust(16)[:16], l[8:24]
        assert l[119:149] == 'Sprzedaz towarow'.ljust(30), l[119:149]
        assert l[199] == ('K' if h.dokument.strip() == 'Fk' else 'N'), l[196:]
else:
    heads_l = [l for l in lines if l[:2] == 'SP']
    assert len(heads_l) == 2, lines
    for l, h in zip(heads_l, want):
        assert l[5:13] == h.data_dok.strftime('%d%m%Y')
        assert abs(float(l[59:71]) - (h.wartosc + h.kw_podatku)) < 0.005, l[59:71]
    items = [l for l in lines if len(l) == 56]
    n = sum(1 for p in poz if not dbf.is_deleted(p) and p.odnosnik in (want[0].odnosnik, want[1].odnosnik))
    assert len(items) == n, (len(items), n)
print('ok')
PY
}
r="$(check ledger "$out/$day" 2>&1)" || e2e_fail "the ledger file: $r"

# The commercial books into the same file of the day, replaced at the question.
run_export "Right Enter" var_raport2.txt
wait_for "Czy zastąpić istniejący plik ?" 30
keys T
wait_for "Eksport do pliku zakończony pomyślnie" 30
keys Enter
wait_gone "F10-Wykonanie" 30
r="$(check books "$out/$day" 2>&1)" || e2e_fail "the books file: $r"
report="$(find "$work" -name var_raport2.txt | head -n 1)"
grep -aqF "Wyeksportowany do pliku" "$report" || e2e_fail "the report: $(cat "$report")"

# The books with VAT over the same two documents: the run's two passes write one file of the
# day, the books' block of both documents, then their VAT register's ledger lines (the event
# typed in the second pass and assigned to all).
run_export "Right Right Enter" var_raport3.txt
wait_for "Wprowadź opis zdarzenia gospodarczego" 30
type_text "Sprzedaz towarow"
keys Enter
wait_for "Wybierz, sposób przypisania zdarzenia:"
keys W
wait_for "Czy zastąpić istniejący plik ?" 30
keys T
wait_for "Eksport do pliku zakończony pomyślnie" 30
keys Enter
wait_gone "F10-Wykonanie" 30
r="$(check books "$out/$day" 2>&1)" || e2e_fail "the books of the books with VAT: $r"
r="$(check ledger "$out/$day" 2>&1)" || e2e_fail "the VAT register of the books with VAT: $r"
r="$("$PY" - "$out/$day" <<'PY' 2>&1
import sys
lines = open(sys.argv[1], 'rb').read()[:-2].split(b'\r\n')
heads = [i for i, l in enumerate(lines) if l[:2] == b'SP']
ledger = [i for i, l in enumerate(lines) if len(l) == 200]
assert len(heads) == 2 and len(ledger) == 2 and max(heads) < min(ledger), (heads, ledger)
print('ok')
PY
)" || e2e_fail "the order of the blocks: $r"

# After a save: the books with VAT, one file of both blocks.
keys Escape
wait_gone "Eksport dokumentów EDI++"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
rm -f "$out"/*.txt
new_invoice_to_discount_question
keys N
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"
settled
type_text "A000005"
keys Enter
wait_for "Naz. Zeszyt A5 5"
type_text "2"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "386.40"
keys Enter
wait_for "% bon."
keys Enter
wait_for "NETTO:          386.40"
settled
event() {
  type_text "Sprzedaz towarow"
  keys Enter
}
SAVE_ANSWERS+=("Wybierz rodzaj eksportu|Right Right Enter"
  "Wprowadź opis zdarzenia gospodarczego|@event|!"
  "Dokument został zapisany w pliku:|Enter|!")
save_invoice
file="$(find "$out" -name '*.txt' | head -n 1)"
[ -n "$file" ] || e2e_fail "no Varico file after the save: $(ls "$out")"
r="$("$PY" - "$file" <<'PY' 2>&1
import sys
raw = open(sys.argv[1], 'rb').read()
lines = raw[:-2].split(b'\r\n')
assert lines[0][:2] == b'SP', lines[0][:20]
assert any(len(l) == 200 and l[119:135] == b'Sprzedaz towarow' for l in lines), [len(l) for l in lines]
print('ok')
PY
)" || e2e_fail "the file after the save: $r"
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
wait_gone "Ins-Dodanie dokumentu"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0
echo "ok"
