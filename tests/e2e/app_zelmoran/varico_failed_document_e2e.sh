#!/usr/bin/env bash
# The Varico-Poznań export run over two documents of a fresh demo folder, the first of which
# fails part-way: the settings get a target folder ("Parametry eksportu Varico"), the run
# "Eksport dokumentów Varico" in the ledger variant takes the demo's first invoice and its
# correction, marked in the generator's list; the first one's business event is abandoned (Esc,
# the abandonment confirmed), the second one's typed for itself alone, its assignment question
# lined up in one column. python3 reads the file of the day: only the correction's two ledger
# lines, its number as an outside reader (python3-dbf) finds it in NAGLOWEK, nothing of the
# abandoned invoice; the run's report names the abandoned invoice with its reason.
# Usage: varico_failed_document_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
out="$work/var"
mkdir -p "$out"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
varico_ledger_run "$out"
keys F6
wait_for "Oznacz/Odznacz"
keys Space Down Space Enter # the first invoice and the correction
wait_gone "Oznacz/Odznacz"
keys F10
settled
choose_file_device var_raport.txt
wait_for "Wprowadź opis zdarzenia gospodarczego" 30
on_screen "FV 1/" || e2e_fail "the first event window is not the invoice's"
keys Escape
wait_for "Chcesz zaniechać wprowadzenia opisu gospodarczego?"
keys T
wait_gone "Chcesz zaniechać"
wait_for "Dokument sprzedaży - korekta wartościowa" 30
type_text "Korekta ceny"
keys Enter
wait_for "Wybierz, sposób przypisania zdarzenia:"
settled
# Each option's explanation starts 20 letters after it.
screen | "$PY" -c '
import sys
rows = [r for r in sys.stdin.read().split("\n") if " - do" in r]
opts = ["Aktualny", "Dokumenty Kv", "Dokumenty SPRZEDA", "Wszystkie"]
got = [r.index(" - do") - r.index(o) for r in rows for o in opts if o in r]
assert got == [20, 20, 20, 20], got
' || e2e_fail "the assignment question's columns"
keys Enter # "Aktualny"
wait_for "Eksport do pliku zakończony pomyślnie" 30
keys Enter
leave_generator
generator_gone
day="$(date +%Y%m%d).txt"
[ -f "$out/$day" ] || e2e_fail "no file of the day: $(ls "$out")"
report="$(find "$work" -name var_raport.txt | head -n 1)"
[ -n "$report" ] || e2e_fail "no run report"
r="$("$PY" - "$data" "$out/$day" "$report" <<'PY' 2>&1
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, path, report = sys.argv[1:4]
t = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
heads = {r.odnosnik.strip(): r for r in t if not dbf.is_deleted(r) and r.zaklad == '1'}
fa, kv = heads['1'], heads['5']
lines = open(path, 'rb').read()[:-2].split(b'\r\n')
assert len(lines) == 2, lines
w1 = lines[0].decode('cp852')
assert len(w1) == 200, w1
assert w1[8:24] == kv.nr_dowodu.strip().ljust(16)[:16], w1[8:24]
assert w1[119:149] == 'Korekta ceny'.ljust(30), w1[119:149]
assert w1[199] == 'K', w1[190:]
assert fa.nr_dowodu.strip().encode('cp852') not in open(path, 'rb').read()
rep = open(report, 'rb').read().decode('cp852', 'replace')
row = [l for l in rep.split('\n') if fa.nr_dowodu.strip() in l]
assert row and 'Nie wybrano opisu zdarzenia gospodarczego' in row[0], rep
print('ok')
PY
)" || e2e_fail "the file of the run: $r"
leave_export_menu # the submenu drawn again once the generator is left
leave_program
e2e_expect_end 0
echo "ok"
