#!/usr/bin/env bash
# The Varico-Poznań export on a fresh demo folder. An import kind is added first as the suite's
# administration adds a kind ("Fi ", in the imports' VAT register: e2e_import_kind), and an
# import purchase is made through the warehouse editor (a receipt of the supplier's invoice
# "IMP 5/2026" of that kind). The settings are set on their screen ("Wprowadzanie", "Eksport do
# programów księgowych", "Parametry eksportu Varico": a target folder, Latin 2, a file after
# every save); the run "Eksport dokumentów Varico" takes a sales invoice, the demo's correction
# and the import, marked in the generator's list, into the file of the day in the ledger
# variant (the business event typed once and assigned to every document of the run, the customs
# window of the import filled: 100 EUR, a duty of 10 %, a handling fee of 7), and again in the
# commercial-books variant (the file replaced), and in the variant with VAT (its two passes: the
# books' block, then the VAT register's, the customs window again). python3 reads the
# fixed-width lines and finds each document's date, number and amounts as an outside reader
# (python3-dbf) finds them in NAGLOWEK and POZYCJE, the import's operation "I" and its charges:
# the duty 10 % of the euro value at the currency table's rate, no border tax or excise, the fee.
# Then a new invoice is saved in the variant with VAT: its one file holds the commercial books'
# lines and the VAT register's ledger lines.
# Usage: varico_export_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_import_kind>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/exchange_e2e_lib.sh"
import_kind="$4"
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

# The customs window of the import: 100 EUR, the statistical value as converted, a duty of 10 %,
# the border tax, the excise and the VAT as proposed, a handling fee of 7.
customs() {
  wait_for "Edycja pozycji importu" 30
  type_text "100"
  keys Enter
  type_text "EUR"
  keys Enter
  settled
  keys Enter # the statistical value in złoty as converted
  type_text "10"
  keys Enter
  for _ in 1 2 3 4 5 6 7 8 9 10; do keys Enter; done
  type_text "7"
  keys Enter
  wait_gone "Edycja pozycji importu"
}

run_export() { # $1: the variant's button (Enter for KPiR, Right Enter for the books), $2: report
  wait_for "Eksport dokumentów EDI++" # the submenu drawn again after the last screen
  keys End Enter
  wait_for "Wybierz rodzaj eksportu"
  keys $1
  generator_shown 30
  keys F6
  wait_for "Oznacz/Odznacz"
  keys Space Down Space Space Enter # the first invoice, the correction and the import
  wait_gone "Oznacz/Odznacz"
  keys F10
  settled
  choose_file_device "$2"
}

# The import kind the suite's administration adds ("Fi ", in the imports' VAT register), then
# an import purchase through the warehouse editor: the supplier's invoice of that kind.
"$import_kind" "$cfg" 0001 1 || e2e_fail "the import kind was not added"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
sales_answers=("${SAVE_ANSWERS[@]}")
source "$(dirname "$0")/warehouse_e2e_lib.sh" # the warehouse save's answers for the purchase
new_purchase "IMP 5/2026" Fi
item A000005 10.00 4
keys C-w
finish_save
leave_register
SAVE_ANSWERS=("${sales_answers[@]}")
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
customs
wait_for "Eksport do pliku zakończony pomyślnie" 30
keys Enter
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
generator_gone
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
pz = [h for h in heads.values() if h.dokument.strip() == 'Pz'][0]
want = [heads['1'], heads['5'], pz]
# The euro's rates of the latest day of the currency table before the import's date.
wal = dbf.Table(d + '/WALUTY.dbf', codepage='cp852'); wal.open()
eur = max((r for r in wal if not dbf.is_deleted(r) and r.waluta.strip() == 'EUR'
           and r.data <= pz.data_dok), key=lambda r: r.data)
duties = [round(100 * k * 0.10 + 1e-9, 2) for k in (eur.kurs_wal_z, eur.kurs_wal_s, eur.kurs_sred)]
if variant == 'ledger':
    w1 = [l for l in lines if len(l) == 200]
    assert len(w1) == 3, [len(l) for l in lines]
    for l, h in zip(w1, want):
        assert l[0:8] == h.data_dok.strftime('%d%m%Y'), l[0:8]
        assert l[119:149] == 'Sprzedaz towarow'.ljust(30), l[119:149]
        if h is pz:
            # An import: operation "I", its second line ending with the customs charges typed.
            assert l[198] == 'I', l[190:]
            w2 = lines[lines.index(l) + 1]
            assert len(w2) == 11 + 7 * 12 + 12 + 4 * 12, len(w2)
            clo, pod, akc, manip = (float(w2[107 + 12 * k:119 + 12 * k]) for k in range(4))
            assert any(abs(clo - x) < 0.005 for x in duties), (clo, duties)
            assert (pod, akc, manip) == (0, 0, 7), (pod, akc, manip)
            continue
        assert l[8:24] == h.nr_dowodu.strip().ljust(16)[:16], l[8:24]
        assert l[199] == ('K' if h.dokument.strip() in ('Fk', 'Kv') else 'N'), l[196:]
else:
    heads_l = [l for l in lines if l[:2] == 'SP']
    assert len(heads_l) == 2, lines
    heads_l += [l for l in lines if l[:2] == 'ZA']  # the purchase's block
    assert len(heads_l) == 3, lines
    for l, h in zip(heads_l, want):
        assert l[5:13] == h.data_dok.strftime('%d%m%Y')
        assert abs(float(l[59:71]) - (h.wartosc + h.kw_podatku)) < 0.005, l[59:71]
    items = [l for l in lines if len(l) == 56]
    n = sum(1 for p in poz if not dbf.is_deleted(p) and p.odnosnik in [h.odnosnik for h in want])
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
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
generator_gone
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
customs
wait_for "Czy zastąpić istniejący plik ?" 30
keys T
wait_for "Eksport do pliku zakończony pomyślnie" 30
keys Enter
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
generator_gone
r="$(check books "$out/$day" 2>&1)" || e2e_fail "the books of the books with VAT: $r"
r="$(check ledger "$out/$day" 2>&1)" || e2e_fail "the VAT register of the books with VAT: $r"
r="$("$PY" - "$out/$day" <<'PY' 2>&1
import sys
lines = open(sys.argv[1], 'rb').read()[:-2].split(b'\r\n')
heads = [i for i, l in enumerate(lines) if l[:2] in (b'SP', b'ZA')]
ledger = [i for i, l in enumerate(lines) if len(l) == 200]
assert len(heads) == 3 and len(ledger) == 3 and max(heads) < min(ledger), (heads, ledger)
print('ok')
PY
)" || e2e_fail "the order of the blocks: $r"

# After a save: the books with VAT, one file of both blocks. The submenu is drawn again once
# the generator is left; each Esc waits for the one before.
wait_for "Eksport dokumentów EDI++"
keys Escape
wait_gone "Eksport dokumentów EDI++"
wait_for "Przegląd i edycja dokumentów"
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
