#!/usr/bin/env bash
# The Unilever exporter's parameter file kept on a fresh demo folder ("Eksport dla sieci
# handlowych", "Parametry eksportu Unilever"): the first opening, without a file, says the
# branch changed; the demo's goods group is marked in the groups dictionary, the kind Fa is
# marked, the second sale price and the wholesaler's code are set in the parameter window, and
# writing asks first (the file names no branch yet). python3 then reads UNILEVER\UNILEVER.PAR
# under the program's folder: sixteen lines (CR LF), the group and kind lists, the branch, the
# price, the all-goods flag, the tax number's form and the code, the group's number the one an
# outside reader (python3-dbf) finds in GRUPY. A second opening reads the file back.
# Usage: unilever_params_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_partner_menu "Parametry eksportu Unilever"
keys End Up Enter
wait_for "Uwaga. Zmiana zakładu eksportu !"
keys Enter
wait_for "Wprowadzanie parametrów"
# The groups: the demo's drinks group marked in the dictionary.
keys Enter
wait_for "Plus-Oznacz/Anuluj"
wait_for "Napoje"
keys +
settled
keys Enter
wait_gone "Plus-Oznacz/Anuluj"
# The kinds: Fa, the first.
wait_for "Wprowadzanie parametrów"
keys Enter
wait_for "Spacja/Enter-Zaznaczenie"
keys Space
settled
keys C-w
wait_gone "Spacja/Enter-Zaznaczenie"
# The parameters: the second price, the code.
keys Enter
wait_for "Kod hurtownika wg UNILEVERa:"
keys Right Down Down Down
settled
type_text "HURT7"
keys C-w
wait_gone "Kod hurtownika wg UNILEVERa:"
keys Enter
wait_for "Na pewno chcesz zapisać parametry?"
keys T
wait_for "Plik z parametrami został zapisany !"
keys Enter
wait_gone "Wprowadzanie parametrów"

par="$(find "$work/cwd" -ipath '*/UNILEVER/UNILEVER.PAR' | head -n 1)"
[ -n "$par" ] || e2e_fail "no UNILEVER.PAR: $(ls -R "$work/cwd" | head -n 20)"
"$PY" - "$data" "$par" <<'PY' || e2e_fail "the parameter file: $(cat -A "$par")"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, par = sys.argv[1], sys.argv[2]
raw = open(par, 'rb').read()
assert raw.endswith(b'\r\n') and raw.count(b'\r\n') == 16, raw
lines = raw[:-2].decode('cp852').split('\r\n')
g = dbf.Table(d + '/GRUPY.dbf', codepage='cp852'); g.open()
groups = [r.grupa for r in g if not dbf.is_deleted(r) and r.nazwa.strip() == 'Napoje']
assert len(groups) == 1, groups
assert lines == ['[Grupy]', '|' + groups[0], '[Dokumenty]', ' Fa ', '[Przedsiebiorstwo]', '0001',
                 '[Zaklad]', '1', '[Cena sprzedazy]', '2', '[Wszystkie towary]', 'Nie',
                 '[NIP z kreskami]', '1', '[Kod hurtownika]', 'HURT7     '], lines
print('ok')
PY

# Opened again: the file of this branch is read without the message; left with Esc.
keys End Up Enter
wait_for "Wprowadzanie parametrów"
on_screen "Uwaga. Zmiana zakładu eksportu !" && e2e_fail "the branch's own file taken for another's"
keys Escape
wait_gone "Wprowadzanie parametrów"
keys Escape
wait_gone "Parametry eksportu Unilever"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0
echo "ok"
