#!/usr/bin/env bash
# The packaging numbers a Posnet register on the driver library gets with its price list, on a
# fresh demo folder with packaging PLU numbers lying above 10 (sp_pluopak 10). A Posnet "Neo"
# register is added in the device register, its kind given the fiscal rates; the drink T000001
# is linked to the crate O000014 (PLU 14 on its card) in the goods list's packaging window; the
# register's price list gets both goods by hand ("Indywidualny") and is sent (Ctrl+Enter)
# through the newer Posnet link (the stand-in of the test tree, which keeps the files it is
# given). The link then has the goods file with T000001's record carrying the crate as the
# register's packaging number 4 (14 - 10) in its packaging field, and the packaging file with
# the crate's own record under the number 4. With ZEL_E2E_PLUOPAK=demo the demo's own setting is
# kept (packaging numbered from 900000, the crate's PLU 14 below it): the sending names the crate
# as numbered below the start, and neither file holds a record of it or a number below 1.
# Usage: register_packaging_plu_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_fixture_rows>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
fixture="$4"

data="$cfg/P0001"
here="$(cd "$(dirname "$0")" && pwd)"
file="$(param_file 0001 1)"
base="${ZEL_E2E_PLUOPAK:-10}"
if [ "$base" != demo ]; then
  "$fixture" "$cfg" 0001 1 param "$file" sp_pluopak "$base" || e2e_fail "sp_pluopak not set"
fi
/usr/bin/python3 - "$data" <<'PY' || e2e_fail "the demo's crate O000014 is not PLU 14"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
plu = [r.plu.strip() for r in t if not dbf.is_deleted(r) and r.filt == '11'
       and r.material.strip() == 'O000014' and r.magazyn == 1]
assert plu == ['14'], plu
PY
# The fiscal folder: the newer Posnet link's stand-in, its library files taken as checked.
mkdir -p "$work/cwd/FISK"
cp "$E2E_REGISTER_LINK" "$work/cwd/FISK/posnnew.exe"
chmod +x "$work/cwd/FISK/posnnew.exe"
: >"$work/cwd/FISK/POSNEW.OK"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"

# The register: POSNET (the eighth kind), the model Neo (the fifth of its list, F2).
fiscal_entry 8
add_posnet_neo_register "Kasa P"
wait_for "Zdefiniowane urządzenia"
wait_for "Kasa P"
keys Escape
wait_gone "Zdefiniowane urządzenia"
keys Escape
# The kind's fiscal rates ("Stawki fiskalne", POSNET): 23 % A, 8 % B, 5 % C, 0 % D, exempt Z.
kind_fiscal_rates 8

# T000001 linked to the crate, 24 a crate.
link_goods_packaging T000001 "O000014" 24

# The register's price list, empty: both goods added by hand, then sent.
fiscal_menu
keys End Up Up
keys Enter
wait_for "Brak towarów w cenniku"
keys I
wait_for "Lista przedmiotów obrotu"
type_text "T000001"
wait_for "Skrót: T000001"
keys Enter
wait_for "Czy dodać nowy towar do cennika ?"
keys T
wait_for "Lista przedmiotów obrotu"
type_text "O000014"
wait_for "Skrót: O000014"
keys Enter
wait_for "Czy dodać nowy towar do cennika ?"
keys N
wait_for "Ctrl+Enter-Wyślij"
wait_for "SKRZYNKA PLASTIKOWA 14"
# Ctrl+Enter reaches the program as a line feed.
keys C-j
wait_for "Czy na pewno chcesz przesłać cennik ?"
keys T
below=0
for ((n = 0; n < 200; n++)); do
  e2e_look
  if [[ $shot == *"PLU dla opakowań (900000) !"* ]]; then
    [[ $shot == *"Opakowanie SKRZYNKA"* || $shot == *"Opakowanie O000014 towaru"* ]] ||
      e2e_fail "the refusal does not name the crate: $shot"
    ((below += 1))
    keys Enter
    settled
    continue
  fi
  if [[ $shot == *"Pominięte towary"* ]]; then keys Enter; settled; continue; fi
  # A sending that failed gives the list back, the crate still in it, to be mended.
  if ((below > 0)) && [[ $shot == *"Ctrl+Enter-Wyślij"* ]] && [[ $shot == *"SKRZYNKA"* ]]; then
    keys Escape
    settled
    continue
  fi
  if [[ $shot == *"tylko te towary?"* ]]; then keys T; fi
  if [[ $shot == *"Zweryfikować informacje o zapisie towarów w kasie ?"* ]]; then keys N; fi
  if [[ $shot == *"przebiegło poprawnie"* ]] && [[ $shot == *"Uruchomienie"* ]]; then
    keys Enter
  fi
  [[ $shot == *"Nie znaleziono programu"* ]] && e2e_fail "the link was not found"
  [[ $shot == *"Paragon zwrotu opakowań"* ]] && break
  sleep 0.1
done
wait_for "Paragon zwrotu opakowań"
keys Escape
leave_program
e2e_expect_end 0

if [ "$base" = demo ]; then
  [ "$below" -ge 1 ] || e2e_fail "the crate numbered below the packaging start was not said"
  /usr/bin/python3 - "$work/cwd/FISK" <<'PY' || e2e_fail "a number below 1 went to the register"
import sys, glob, os
fisk = sys.argv[1]
for path in glob.glob(os.path.join(fisk, '*f.cn[n2]')):
    for l in open(path, 'rb').read().decode('cp1250').split('\r\n'):
        if not l:
            continue
        fields = l.strip('"').split('","')
        assert not fields[0].startswith('-') and not fields[-2].startswith('-'), (path, l)
        assert 'SKRZYNKA' not in fields[1], (path, l)
PY
  echo "PASS"
  exit 0
fi
calls="$(cat "$work/cwd/FISK/calls.txt")"
grep -q "REFUSED" <<<"$calls" && e2e_fail "the link refused its command line: $calls"
/usr/bin/python3 - "$work/cwd/FISK" <<'PY' || e2e_fail "the register's packaging numbers are wrong"
import sys, glob, os
fisk = sys.argv[1]
def records(pattern):
    path = [p for p in glob.glob(os.path.join(fisk, pattern))]
    assert len(path) == 1, (pattern, os.listdir(fisk))
    return [l.split('","') for l in open(path[0], 'rb').read().decode('cp1250').split('\r\n') if l]
goods = records('*f.cnn')
assert len(goods) == 1, goods
# The goods record: its PLU first, the packaging number second to last, then the operation.
assert goods[0][0] == '"1' and goods[0][-2] == '4' and goods[0][-1] == 'D"', goods
packaging = records('*f.cn2')
assert len(packaging) == 1, packaging
assert packaging[0][0] == '"4' and 'SKRZYNKA' in packaging[0][1], packaging
PY
echo "PASS"
