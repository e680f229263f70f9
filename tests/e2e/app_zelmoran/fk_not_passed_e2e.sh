#!/usr/bin/env bash
# Finance-accounting set to "Automatycznie" ("Sposób przesyłania wg schematów księgowania:") on a
# fresh demo folder, whose installation has no FK module: the save of a sales invoice says
# "Dokument nie został przesłany do FK:" and why, instead of passing nothing without a word. An
# outside reader (python3-dbf) then finds FK_DOK empty and the invoice's header not marked as
# passed to FK.
# Usage: fk_not_passed_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/exchange_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
file="$(param_file 0001 1)"
"$fixture" "$cfg" 0001 1 param "$file" sp_fk 1 || e2e_fail "sp_fk not set"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
told=0
fk_note() {
  on_screen "brak modułu FK w tej instalacji." || e2e_fail "the note does not say why: $(screen)"
  told=1
  keys Enter
  wait_gone "Dokument nie został przesłany do FK:"
}
SAVE_ANSWERS=("Dokument nie został przesłany do FK:|@fk_note" "${SAVE_ANSWERS[@]}")
sales_invoice Fa "T000001 1"
[ "$told" = 1 ] || e2e_fail "the save said nothing of FK"
leave_program
e2e_expect_end 0

outside_reader "$data" <<'PY' || e2e_fail "FK was written or the header marked"
import sys
from dbf_tables import live_rows
data = sys.argv[1]
def table(name):
    return live_rows(data, name)
items = [i for i in table('POZYCJE') if i.material.strip() == 'T000001']
head = [h for h in table('NAGLOWEK') if h.odnosnik == items[-1].odnosnik][0]
assert not head.do_fk, head.do_fk
assert not table('FK_DOK'), 'FK_DOK written'
print('not passed', head.nr_dowodu.strip())
PY
echo "ok"
