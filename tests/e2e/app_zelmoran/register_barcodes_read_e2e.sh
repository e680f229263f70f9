#!/usr/bin/env bash
# The additional barcodes of a SYSTEM 600/ALFA (Delta) cash register read on a fresh demo folder:
# the register (a Delta 20479 model) added in the device register; the window of additional
# barcodes ("Dodatkowe kody kreskowe"), empty, offers a first code at once and A000005 gets one
# by hand; then F3 there reads the register's codes through its link program (the stand-in of
# the test tree, which checks its command line and hands over the codes file): a second code of
# A000005 under its PLU and a code of A000007 under its PLU. The window lists all three codes at
# once (never "Brak kodów kreskowych !"), and the copy of KODYKRES taken right after the read,
# while the program still holds it, has every record under its key in every order of its index
# (e2e_fixture_rows index); an outside reader (python3-dbf) finds the two codes read marked as
# sent and the hand-added one not.
# Usage: register_barcodes_read_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_fixture_rows>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
rows="$4"

data="$cfg/P0001"
PY=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"
hand="2912345678906"
read5="5900000000505"
read7="5900000000703"

# The SYSTEM 600/ALFA kind of the folder's dictionary of device kinds gets its link "sys600.exe".
kind_link "$data" 24 sys600.exe "SYSTEM 600/ALFA"

# The PLUs of A000005 and A000007 in warehouse 1.
read -r plu5 plu7 <<<"$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
plu = {}
for r in t:
    if not dbf.is_deleted(r) and r.filt.strip() == '11' and r.magazyn == 1:
        plu[r.material.strip()] = int(r.plu.strip() or 0)
print(plu.get('A000005', 0), plu.get('A000007', 0))
PY
)"
[ "${plu5:-0}" != 0 ] && [ "${plu7:-0}" != 0 ] || e2e_fail "the demo's goods have no PLU: $plu5 $plu7"

# The fiscal folder of the station with the stand-in link and the codes it will "read".
mkdir -p "$work/cwd/FISK"
cp "$E2E_REGISTER_LINK" "$work/cwd/FISK/sys600.exe"
chmod +x "$work/cwd/FISK/sys600.exe"
printf '#1\r\n#\r\n#\r\n$%s\t%s\r\n$%s\t%s\r\n' "$plu5" "$read5" "$plu7" "$read7" \
  >"$work/cwd/FISK/sys600.codes"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
# The register, a Delta 20479 model (the eighth field's list, F2), for warehouse 1.
fiscal_entry 8
wait_for "Czy dopisać nowe urządzenie ?"
keys T
pick_kind 5
keys Enter
wait_for "Parametry SYSTEM 600/ALFA"
type_text "Kasa 1"
keys Enter
for ((k = 1; k < 7; k++)); do keys Down; done
keys F2
wait_for "Delta 20479"
for ((k = 0; k < 13; k++)); do keys Down; done
keys Enter
wait_for "Kasa: Delta 20479"
keys C-w
wait_for "Zdefiniowane urządzenia"
wait_for "Kasa 1"
keys Escape
wait_gone "Zdefiniowane urządzenia"
keys Escape

# "Kartoteki" (the third entry from the end), "Dodatkowe kody kreskowe": the table is empty, so
# the window offers a code at once; A000005 gets one by hand.
wait_for "$MAIN_MENU"
keys End Up Up
keys Enter
wait_for "Przedmioty obrotu"
keys Home Down Down Down Down Down Down
keys Enter
wait_for "Czy dodać nowy kod kreskowy ?"
keys Enter
wait_for "Kod kreskowy:"
type_text "A000005"
keys Enter
settled
type_text "$hand"
keys C-w
wait_gone "Wprowadź dane"
wait_for "$hand"

# F3: the register's codes read.
keys F3
wait_for "Chcesz odczytać dodatkowe kody z kasy?"
keys T
wait_for "Czy odczytać kody z kasy ?"
keys T
for ((n = 0; n < 100; n++)); do
  e2e_look
  [[ $shot == *"$read7"* ]] && break
  [[ $shot == *"Brak kodów kreskowych !"* ]] && e2e_fail "the window is empty after the read"
  # the register picked when the program asks for one
  if [[ $shot == *"Kasa 1"* ]] && [[ $shot != *"$hand"* ]]; then keys Enter; fi
  sleep 0.2
done
wait_for "$read7"
settled
# The table as it stands right after the read, the program still holding it.
snap="$work/snap"
mkdir -p "$snap"
for f in "$data"/*; do
  case "$(basename "$f" | tr a-z A-Z)" in KODYKRES.DBF | KODYKRES.CDX | KODYKRES.FPT) cp "$f" "$snap/" ;; esac
done
e2e_look
[[ $shot == *"Brak kodów kreskowych !"* ]] && e2e_fail "the window says there are no codes"
for c in "$hand" "$read5" "$read7"; do
  [[ $shot == *"$c"* ]] || e2e_fail "the window does not list $c after the read"
done
"$rows" index "$snap" KODYKRES >"$work/index.out" 2>&1 ||
  e2e_fail "the index of KODYKRES after the read: $(cat "$work/index.out")"
keys Escape
wait_gone "Ins-Dodanie kodu"
keys Escape
wait_gone "Przedmioty obrotu"
leave_program
e2e_expect_end 0

"$PY" - "$data" "$hand" "$read5" "$read7" <<'PY' || e2e_fail "KODYKRES does not hold the codes as read"
import sys, glob
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
path = [p for p in glob.glob(sys.argv[1] + '/*') if p.lower().endswith('/kodykres.dbf')][0]
t = dbf.Table(path, codepage='cp852')
t.open(dbf.READ_ONLY)
rows = sorted((r.kodpaskowy.strip(), r.material.strip(), r.magazyn, r.przeslany) for r in t
              if not dbf.is_deleted(r))
t.close()
hand, r5, r7 = sys.argv[2:]
want = sorted([(hand, 'A000005', 1, False), (r5, 'A000005', 1, True), (r7, 'A000007', 1, True)])
assert rows == want, rows
PY
echo "PASS"
