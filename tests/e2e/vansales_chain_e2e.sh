#!/usr/bin/env bash
# The whole van-sales chain through the program's own runs on a fresh demo folder: a device
# added with warehouse 2 and given its kinds (invoices Fa, returns Fk, orders Zm) and the
# transaction file set; a load, then a read run (F8) through a stand-in transfer program that leaves the
# device's files in the SET folder: two invoices, a return against the first, an order, an
# invoice of goods the warehouse lacks, and an invoice whose header line the device cut; the
# review (F6) and Ctrl+Enter posting, killed (SIGKILL) while it asks for the second invoice's
# customer, the first invoice posted by then; the program started again and the posting run
# once more. An outside reader (python3-dbf) then finds every document in NAGLOWEK and
# POZYCJE once, the stock of warehouse 2 lower by what was invoiced once and the return back
# in the invoice's lot, the order without a stock change, each posted device document with
# status 3 and the report rap2sys.txt saying so, the refused one with its error code, and the
# cut one nowhere but in the read's report.
# Usage: vansales_chain_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/vansales_steps.sh"

register_device_with_warehouse_2

# The device's kinds, and its files of the second set (transactions and orders).
"$PY" - "$data" <<'PY' || e2e_fail "the device could not be given its kinds"
import sys
from vansales_tables import table
for r in table(sys.argv[1], 'SETSLO', write=True):
    with r as rec:
        rec.doki = 'Fa Ru Fk Fk ' + ' ' * 15 + 'Zm '
        rec.typ_plikow = 2
PY

start_in_register
wait_for "Van 1"
# The device saved again: its kinds take the template of its version.
keys F4
wait_for "Czy zmienić dane urządzenia ?"
keys T
wait_for "Ctrl_W/Esc-Wyjście"
keys C-w
wait_for "Wybierz szablon numeru dokumentów SETa:"
wait_for "****/V1/!!!!"
keys Enter
wait_gone "Wybierz szablon numeru dokumentów SETa:"
# The device's kinds here are the office's own: their numbering changes for the whole branch,
# which is said and asked.
wait_for "Zmienić szablon numeru tych dokumentów ?"
keys T
wait_gone "Zmienić szablon numeru tych dokumentów ?"
wait_for "Van 1"
# A load first: the read takes the device's parameter file it leaves in the device's folder.
load_device 0
# What the device recorded, left in the SET folder by the stand-in transfer program of the read.
mkdir -p "$work/cwd/SET/device.out"
quoted() {
  local f out=""
  for f in "$@"; do out="$out,\"$f\""; done
  printf '%s\r\n' "${out#,}"
}
tx() { quoted "$1" "$2" "" 240312 2403 240326 "$3" G "$4" "" 0 "${5:-}" "${6:-}" "" 0; }
{
  tx FA 1 0012 24.60
  tx FA 999 0013 64.80 # a customer the register lacks: its number is asked
  tx KO 1 0001 -12.30 0012 240312
  tx FA 1 0014 12.30
  tx FA 1 0015 36.90 | head -c 30
} >"$work/cwd/SET/device.out/JAN.una"
{
  quoted FA A000004 2 10 0012 0 0 0
  quoted FA T000016 3 20 0013 0 0 0
  quoted KO A000004 2 "" 0001 1 10 # of the 2 invoiced, 1 left after the return
  quoted FA NIEMA 1 10 0014 0 0 0
  quoted FA A000004 3 10 0015 0 0 0
} >"$work/cwd/SET/device.out/JAN.uel"
quoted 1 240312 2403 0003 "" G "" 43.20 "" "" "" "" 0 >"$work/cwd/SET/device.out/JAN.zan"
quoted T000024 5 8 0003 0 >"$work/cwd/SET/device.out/JAN.zae"

# The read run.
keys F8
wait_for "Chcesz odczytać dokumenty z urządzenia SET ?"
keys T
wait_for "Czy chcesz przeglądać raport ?"
keys N
wait_gone "Czy chcesz przeglądać raport ?"
wait_for "Van 1"

"$PY" - "$folder" "$work/cwd/SET/calls.txt" <<'PY' || e2e_fail "the read did not store the device's documents"
import sys
from vansales_tables import named, rows
folder = sys.argv[1]
heads = [(r.dokument, r.numer.strip(), r.status) for r in rows(folder, 'SET_NAGL')]
assert sorted(heads) == [('Fa ', '0012', 1), ('Fa ', '0013', 1), ('Fa ', '0014', 1),
                         ('Fk ', '0001', 1), ('Zm ', '0003', 1)], heads
report = open(named(folder, 'rapimp.txt'), 'rb').read()
assert 'Linia niepełna na końcu pliku'.encode('cp852') in report, report
calls = open(sys.argv[2]).read().splitlines()
assert len(calls) == 2 and calls[1].startswith('set126.exe|JAN'), calls
PY

# The review and the posting, killed while it asks for the second invoice's customer.
post_device_documents() {
  keys F6
  wait_for "Dokumenty przesłane z SETa"
  wait_for "0014"
  keys C-j
  wait_for "Czy przesłać wybrane dokumenty do baz Vorny ?"
  keys T
}
post_device_documents
wait_for "nr: \"0013\""
wait_for "Skrót kontrahenta:"
kill_program() {
  local pane child
  pane="$(e2e_tmux list-panes -t "=$S:" -F '#{pane_pid}')"
  child="$(pgrep -P "$pane" -x "$(basename "$prog" | cut -c1-15)" || true)"
  [ -n "$child" ] || e2e_fail "no program to kill under pane $pane"
  kill -KILL "$child"
  e2e_expect_end 137
}
kill_program

"$PY" - "$data" "$folder" <<'PY' || e2e_fail "the killed run left a document half there"
import sys
from vansales_tables import rows
data = sys.argv[1]
heads = [r for r in rows(data, 'NAGLOWEK') if r.nr_dowodu.strip().endswith('/V1/2024')]
refs = {r.odnosnik for r in heads}
# The first invoice was posted whole before its customer was asked for the second.
assert [r.nr_dowodu.strip() for r in heads] == ['12/V1/2024'], [r.nr_dowodu for r in heads]
items = [(r.material.strip(), r.ilosc) for r in rows(data, 'POZYCJE') if r.odnosnik in refs]
assert items == [('A000004', 2)], items
stock = {(r.filt, r.material.strip()): r.ilosc for r in rows(data, 'STAN_MAG')
         if r.magazyn == 2 and r.material.strip() in ('A000004', 'T000016')}
assert stock == {('11', 'A000004'): 30, ('0 ', 'A000004'): 30, ('11', 'T000016'): 30,
                 ('0 ', 'T000016'): 30}, stock
device = [(r.numer, r.status) for r in rows(sys.argv[2], 'SET_NAGL')]
assert sorted(device) == [('0001', 1), ('0003', 1), ('0012', 3), ('0013', 1), ('0014', 1)], device
PY

# Started again: the posting run once more, the second invoice's customer given.
start_in_register
wait_for "Van 1"
post_device_documents
wait_for "nr: \"0013\""
wait_for "Skrót kontrahenta:"
type_text "HURT1"
keys Enter
wait_for "Czy chcesz przeglądać raport ?"
keys N
wait_gone "Czy chcesz przeglądać raport ?"
wait_for "Przesłany"
keys End
wait_for "Błąd w pozycji dokumentu."
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
wait_gone "Dokumenty przesłane z SETa"
wait_for "Van 1"
leave_register

"$PY" - "$data" "$folder" <<'PY' || e2e_fail "the posted documents are not as the device recorded them"
import sys
from vansales_tables import named, rows
data, folder = sys.argv[1], sys.argv[2]
heads = [r for r in rows(data, 'NAGLOWEK') if r.nr_dowodu.strip().endswith('/V1/2024')]
got = sorted((r.dokument, r.nr_dowodu.strip(), round(r.wartosc, 2), r.czy_nic) for r in heads)
assert got == [('Fa ', '12/V1/2024', 20.0, False), ('Fa ', '13/V1/2024', 60.0, False),
               ('Fk ', '1/V1/2024', -10.0, False), ('Zm ', '3/V1/2024', 40.0, True)], got
refs = {r.odnosnik: r.dokument + r.numer.strip() for r in heads}
assert len(refs) == 4, refs
items = sorted((refs[r.odnosnik], r.material.strip(), r.ilosc, r.il_analit)
               for r in rows(data, 'POZYCJE') if r.odnosnik in refs)
assert items == [('Fa 12', 'A000004', 2, 2), ('Fa 13', 'T000016', 3, 3),
                 ('Fk 1', 'A000004', 1, 1), ('Zm 3', 'T000024', 5, 0)], items
stock = {(r.filt, r.material.strip()): r.ilosc for r in rows(data, 'STAN_MAG')
         if r.magazyn == 2 and r.material.strip() in ('A000004', 'T000016', 'T000024')}
assert stock == {('11', 'A000004'): 31, ('0 ', 'A000004'): 31, ('11', 'T000016'): 27,
                 ('0 ', 'T000016'): 27, ('11', 'T000024'): 190, ('0 ', 'T000024'): 190}, stock
device = sorted((r.dokument, r.numer, r.status, r.blad) for r in rows(folder, 'SET_NAGL'))
assert device == [('Fa ', '0012', 3, 0), ('Fa ', '0013', 3, 0), ('Fa ', '0014', 2, 10),
                  ('Fk ', '0001', 3, 0), ('Zm ', '0003', 3, 0)], device
codes = sorted((r.fa, r.kod.strip(), r.blad) for r in rows(folder, 'SET_POZ'))
assert codes == [('0001', 'A000004', 0), ('0003', 'T000024', 0), ('0012', 'A000004', 0),
                 ('0013', 'T000016', 0), ('0014', 'NIEMA', 1)], codes
report = open(named(folder, 'rap2sys.txt'), 'rb').read().decode('cp852')
# The run started again reports what it posted then, the first invoice not again.
lines = [l.strip() for l in report.split('\r\n')]
said = [(lines[n][:len('Dokument: "Fa " nr: 0013')], lines[n + 1]) for n in range(len(lines) - 1)
        if lines[n].startswith('Dokument:')]
assert said == [('Dokument: "Fa " nr: 0013', 'Przesłany poprawnie'),
                ('Dokument: "Fk " nr: 0001', 'Przesłany poprawnie'),
                ('Dokument: "Fa " nr: 0014', 'Błąd w pozycji dokumentu.'),
                ('Dokument: "Zm " nr: 0003', 'Przesłany poprawnie')], report
PY
echo "ok"
