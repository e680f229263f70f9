#!/usr/bin/env bash
# A suite-XML file of five internal receipts imported into enterprise 0002 of a fresh demo
# folder, the file kept at the end of the run; then deleted with Del in the import's file choice
# (answered yes): the file goes, its run report table stays. The same file delivered again
# posts nothing a second time: its run reports the five as imported by the first run, and the
# stock card holds the first run's receipts once.
# An outside reader (python3-dbf) checks the documents, the stock card and the report table.
# Usage: vxml_import_deleted_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
E2E_LEDGER_SCOPE="0002 1" # the run imports into enterprise 0002

source "$(dirname "$0")/vxml_receipts_lib.sh"

third="<NumerDokumentu>PW 3</NumerDokumentu>"
write_file "$third"
before="$(state_of_0002)"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0002 ZEL_ZAKLAD=1
open_import_with_folder
import_run T
first="$(state_of_0002)"
# The file deleted from the choice: the folder then holds no file to import.
keys Enter # "Import dokumentów" again
wait_for "Wykonanie importu"
settled
keys End Enter
wait_for "Wybór pliku z importem danych"
keys DC
wait_for "Usunąć wybrany plik ?"
keys T
wait_for "brak plików z importem danych !"
keys Enter
wait_gone "brak plików z importem danych !"
[ ! -e "$out/piec.xml" ] || e2e_fail "the file was not deleted"
[ -e "$out/piec.dbf" ] || e2e_fail "the file's run report went with it"
# The same file delivered again.
write_file "$third"
wait_for "Import dokumentów"
settled
keys Enter
import_run T
leave_import_to_the_end
e2e_expect_end 0

check_runs "$before" "$first" "$(state_of_0002)" "$out/piec.dbf" <<'PY' || e2e_fail "the documents, the stock or the report"
# Each receipt once, of its quantity, after both runs; the card raised by exactly those.
assert new(first) == [[float(d)] for d in range(1, 6)], first
assert first['card'][0] == before['card'][0] + 15, (before, first)
assert last == first, (first, last)
sec, docs = run(1)
assert sec[3] == 'VORNA - koniec importu', sec
assert all(d[1].startswith('Zaimportowany, przebieg:   1|') for d in docs), docs
sec, docs = run(2)
assert [d[0] for d in docs] == ['PW Pw  PW %d' % n for n in range(1, 6)], docs
assert all(d[1].startswith('Zaimportowany, poprzednio (1)|') for d in docs), docs
PY
echo "ok"
