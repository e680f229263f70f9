#!/usr/bin/env bash
# A suite-XML file of five internal receipts whose third lacks its number, imported into
# enterprise 0002 of a fresh demo folder: the first run posts the first two, stops at the third
# ("Import niedokonczony") and leaves the stock of the first two exactly; the file mended, the
# second run posts the third to fifth and reports the first two as imported by the first run.
# An outside reader (python3-dbf) checks the documents, the stock card and the report table.
# Usage: vxml_import_mended_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
E2E_LEDGER_SCOPE="0002 1" # the run imports into enterprise 0002

source "$(dirname "$0")/vxml_receipts_lib.sh"

write_file ""
before="$(state_of_0002)"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0002 ZEL_ZAKLAD=1
open_import_with_folder
import_run N
first="$(state_of_0002)"
write_file "<NumerDokumentu>PW 3</NumerDokumentu>"
keys Enter # "Import dokumentów" again
import_run T
leave_import_to_the_end
e2e_expect_end 0

check_runs "$before" "$first" "$(state_of_0002)" "$out/piec.dbf" <<'PY' || e2e_fail "the documents, the stock or the report"
# Each receipt once, of its quantity; the card raised by exactly those.
assert new(first) == [[1.0], [2.0]], first
assert first['card'][0] == before['card'][0] + 3, (before, first)
assert new(last) == [[float(d)] for d in range(1, 6)], last
assert last['card'][0] == before['card'][0] + 15, (before, last)
sec, docs = run(1)
assert sec[3] == 'Import niedokonczony', sec
assert [d[0] for d in docs[:2]] == ['PW Pw  PW 1', 'PW Pw  PW 2'], docs
assert all(d[1].startswith('Zaimportowany, przebieg:   1|') for d in docs[:2]), docs
assert docs[2][1] == 'brak pola: NumerDokumentu', docs
sec, docs = run(2)
assert sec[3] == 'VORNA - koniec importu', sec
assert [d[0] for d in docs] == ['PW Pw  PW %d' % n for n in range(1, 6)], docs
assert all(d[1].startswith('Zaimportowany, poprzednio (1)|') for d in docs[:2]), docs
assert all(d[1].startswith('Zaimportowany, przebieg:   2|') for d in docs[2:]), docs
PY
echo "ok"
