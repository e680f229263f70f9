#!/usr/bin/env bash
# The fiscal printer of a branch from the menu on a fresh demo folder ("Drukarka fiskalna"): a
# printer configured in the device register ("Konfiguracja urządzeń fiskalnych"), the VAT rates
# given their fiscal rates ("Stawki fiskalne"), the fiscal day begun and the shift closed with its
# report. An outside reader (python3-dbf) then finds the printer in FISK_URZ, the closed shift
# in FISK_ZM, and the virtual printer's journal in the data folder holds the day and the report.
# Usage: fiscal_receipt_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# The suite's dictionary of device kinds holds the fiscal printer kind.
slo="$(find "$data" -maxdepth 1 -iname 'FISK_SLO.dbf' | head -n 1)"
[ -n "$slo" ] || e2e_fail "no FISK_SLO in the demo folder"
"$PY" - "$slo" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_WRITE)
t.append({'kodslo': '1  1'})
t.close()
# The kind code is right-aligned ("  1  1"); the reader keeps text left-aligned, so the code's
# bytes are written in place (kodslo is the first field, after the deletion flag).
import struct
with open(sys.argv[1], 'r+b') as f:
    head = f.read(32)
    count, header_len, record_len = struct.unpack('<IHH', head[4:12])
    f.seek(header_len + (count - 1) * record_len + 1)
    f.write(b'  1  1')
PY

# The entry n (1 the first) of the "Drukarka fiskalna" menu.
fiscal_entry() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Down
  keys Enter
  wait_for "Konfiguracja urządzeń fiskalnych"
  keys Home
  for ((k = 1; k < $1; k++)); do keys Down; done
  keys Enter
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"

# The register of the branch is empty: a printer added.
fiscal_entry 7
wait_for "Czy dopisać nowe urządzenie ?"
keys T
wait_for "DRUKARKA"
keys Enter
wait_for "Parametry DRUKARKA"
type_text "Kasa 1"
keys C-w
wait_for "Zdefiniowane urządzenia"
wait_for "Kasa 1"
keys Escape
wait_gone "Zdefiniowane urządzenia"
keys Escape

# The fiscal rates: 23 % A, 8 % B, 5 % C, 0 % D, exempt G, not subject to VAT none.
fiscal_entry 8
wait_for "Czy kontynuować ?"
keys T
wait_for "DRUKARKA"
keys Enter
wait_for "Stawki VAT"
# Every rate starts without a fiscal rate (the last entry); Left goes back through the letters.
for lefts in 7 6 5 4 1; do
  for ((k = 0; k < lefts; k++)); do keys Left; done
  keys Enter
done
keys C-w
wait_gone "Stawki VAT"
keys Escape

# The fiscal day begun, then the shift report "RANO" without the packaging turnover.
fiscal_entry 2
wait_for "Czy chcesz rozpocząć zmianę ?"
keys T
wait_gone "Czy chcesz rozpocząć zmianę ?"
keys Escape
fiscal_entry 3
wait_for "Wybierz rodzaj raportu :"
keys Z
wait_for "Wprowadź nazwę zmiany :"
type_text "RANO"
keys Enter
wait_for "Wydrukować raport obrotu opakowaniami?"
keys N
wait_gone "Wydrukować raport obrotu opakowaniami?"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$cfg" <<'PY' || e2e_fail "the tables do not hold the printer and its shift"
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, cfg = sys.argv[1], sys.argv[2]

def table(name):
    paths = [p for p in glob.glob(data + '/*')
             if os.path.basename(p).upper() == name.upper() + '.DBF']
    assert paths, name
    t = dbf.Table(paths[0], codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]

urz = [r for r in table('FISK_URZ') if r.przeds == '0001' and r.zaklad == '1']
assert [(r.kodurz, r.kodslo, r.opis.strip()) for r in urz] == [('  1', '  1  1', 'Kasa 1')], urz
zm = [(r.zaklad, r.kodurz, r.zmiana, r.nazwa_zm.strip()) for r in table('FISK_ZM')]
assert zm == [('1', '  1', '     0', 'RANO')], zm
journal = [p for p in glob.glob(data + '/*') if os.path.basename(p).upper() == 'FISKDRUK.TXT']
assert journal, os.listdir(data)
names = [line.split()[2] for line in open(journal[0], encoding='latin-1') if line.strip()]
assert 'DOBA-POCZATEK' in names and 'RAPORT-ZMIANY' in names, names
PY
echo "ok"
