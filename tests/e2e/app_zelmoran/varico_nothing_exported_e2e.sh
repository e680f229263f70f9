#!/usr/bin/env bash
# A Varico-Poznań export run in which no document is exported, in a fresh demo folder whose
# target folder already holds a file of the day: the run "Eksport dokumentów Varico" in the
# ledger variant takes the demo's first invoice alone, marked in the generator's list, and its
# business event is abandoned. The run asks nothing about replacing the file of the day, the
# closing box says that no document was exported, the earlier file is byte for byte as it was
# and no other file is made; the run's report names the abandoned invoice (its number as an
# outside reader, python3-dbf, finds it in NAGLOWEK) and tells no success.
# Usage: varico_nothing_exported_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
out="$work/var"
mkdir -p "$out"
day="$(date +%Y%m%d).txt"
printf 'earlier run\r\n' >"$out/$day"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
varico_ledger_run "$out"
keys F6
wait_for "Oznacz/Odznacz"
keys Space Enter # the first invoice alone
wait_gone "Oznacz/Odznacz"
keys F10
settled
choose_file_device var_raport.txt
wait_for "Wprowadź opis zdarzenia gospodarczego" 30
on_screen "FV 1/" || e2e_fail "the event window is not the invoice's"
keys Escape
wait_for "Chcesz zaniechać wprowadzenia opisu gospodarczego?"
keys T
wait_gone "Chcesz zaniechać"
wait_for "Żaden dokument nie został wyeksportowany" 30
on_screen "Plik eksportu nie został zapisany." || e2e_fail "the closing box"
keys Enter
leave_generator
generator_gone
[ "$(ls "$out")" = "$day" ] || e2e_fail "the target folder holds: $(ls "$out")"
[ "$(cat "$out/$day")" = "$(printf 'earlier run\r')" ] || e2e_fail "the earlier file changed"
report="$(find "$work" -name var_raport.txt | head -n 1)"
[ -n "$report" ] || e2e_fail "no run report"
r="$("$PY" - "$data" "$report" <<'PY' 2>&1
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, report = sys.argv[1:3]
t = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
heads = {r.odnosnik.strip(): r for r in t if not dbf.is_deleted(r) and r.zaklad == '1'}
fa = heads['1']
rep = open(report, 'rb').read().decode('cp852', 'replace')
row = [l for l in rep.split('\n') if fa.nr_dowodu.strip() in l]
assert row and 'Nie wybrano opisu zdarzenia gospodarczego' in row[0], rep
assert 'Żaden dokument nie został wyeksportowany' in rep, rep
assert 'pomyślnie' not in rep, rep
print('ok')
PY
)" || e2e_fail "the run's report: $r"
leave_export_menu
leave_program
e2e_expect_end 0
echo "ok"
