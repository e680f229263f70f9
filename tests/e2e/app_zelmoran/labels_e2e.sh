#!/usr/bin/env bash
# Goods labels on a fresh demo folder: the label settings ("Kartoteki", "Parametry wydruku
# etykiet": the EtiSoft folder ETI\, labels right after a document), a label of three fields
# defined in "Definicje etykiet" (the goods name, sale price 1 net and the item's quantity),
# then a purchase receipt (PZ) of two items of 2.25 and 4. After the save the label is chosen
# and printed as a test print: the stand-in runner (FISK\RUNAPP.EXE, standins/) was started in
# the EtiSoft folder with "Etykiety etykiety.exe Cenowka.ett" and read a data file of two
# records, 3 and 4 labels, in Windows-1250 with decimal commas. An outside reader (python3-dbf)
# finds the label's row in ETIKIETY with its fields 3, 8 and 25. Then F6 in the label list
# prints the label, two of each, for the goods A000005 to A000006 chosen in the generator.
# Usage: labels_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"

here="$(cd "$(dirname "$0")" && pwd)"
cwd="$work/cwd"
mkdir -p "$cwd/ETI" "$cwd/FISK"
: >"$cwd/ETI/etykiety.exe"
printf '[Parameters]\r\nDividingChar=,\r\n' >"$cwd/ETI/etykiety.ini"
cp "$here/standins/RUNAPP.EXE" "$cwd/FISK/RUNAPP.EXE"
chmod +x "$cwd/FISK/RUNAPP.EXE"

# The names of the two goods as the demo holds them (code page 852).
names="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
out = {}
for r in t:
    if not dbf.is_deleted(r) and r.filt == '11' and r.magazyn == 1 and r.material.strip() in ('A000005', 'T000001'):
        out[r.material.strip()] = (r.nazwa_mat.strip(), round(r.cena1, 2))
print(repr(out))
PY
)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys End Up Up # "Kartoteki": its last two entries are the label ones
keys Enter
wait_for "Definicje etykiet"

# The settings: the folder ETI\ chosen in the folder picker (F2) and "Tak" for labels after a
# document.
keys End
keys Enter
wait_for "Parametry wydruków na drukarce etykiet"
keys F2 # the folder picker: the current folder, "..", then its folders by name
wait_for "Wybór katalogu"
keys Down Down Enter # into ETI
wait_for "[Wybierz: ETI\]"
keys Enter
wait_gone "Wybór katalogu"
keys Enter
keys Left # "    Nie    " -> "    Tak    "
sleep 0.3
keys C-w
wait_gone "Parametry wydruków na drukarce etykiet"

# A label of the EtiSoft printers: the list is empty, so a new one is proposed at once.
keys Up
keys Enter
wait_for "Urządzenia do wydruku etykiet"
keys Down
keys Enter
wait_for "Czy dodać nową etykietę ?"
keys T
wait_for "Nazwa etykiety:"
type_text "Cenowka"
keys C-w
wait_for "Enter/F4-Zmiana"
# Parameter 1: "Nazwa towaru" (field 3; field 1 is a separator the list steps over).
keys Enter
wait_for "Parametr nr  1"
keys Down Down
keys Enter
wait_gone "Parametr nr  1"
# Parameter 2: "Cena sprzedaży 1 netto" (field 8).
keys Down
keys Enter
wait_for "Parametr nr  2"
for _ in 1 2 3 4 5 6 7; do keys Down; done
keys Enter
wait_gone "Parametr nr  2"
# Parameter 3: "Ilość z pozycji" (field 25; field 24 is a separator).
keys Down
keys Enter
wait_for "Parametr nr  3"
for _ in $(seq 1 23); do keys Down; done
keys Enter
wait_gone "Parametr nr  3"
keys C-w
wait_for "Chcesz wyjść z zapisem danych ?"
keys T
wait_for "Nowa etykieta została zapisana !"
keys Enter
wait_for "Cenowka"
keys Escape
wait_for "Chcesz wyjść z przeglądu etykiet ?"
keys T
wait_gone "Chcesz wyjść z przeglądu etykiet ?"
keys Escape
wait_for "$MAIN_MENU"

# The purchase; after its save the label is chosen and printed as a test print.
SAVE_ANSWERS=(
  "Chcesz wybrać tą etykietę do wydruku ?|T|!"
  "Określ sposób wydruku etykiet|Enter|!"
  "Urządzenia do wydruku etykiet|Down Enter|!"
  "wybor etykiet|C-w"
  "${SAVE_ANSWERS[@]}"
)
new_purchase "FZ 88/2026"
item A000005 10.00 2.25
item T000001 2.50 4
keys C-w
finish_save
close_and_leave

# F6 in the label list: the label for the goods A000005 to A000006 chosen in the generator by
# their code range, two labels each.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys End Up Up
keys Enter
wait_for "Definicje etykiet"
keys End Up
keys Enter
wait_for "Urządzenia do wydruku etykiet"
keys Down
keys Enter
wait_for "Cenowka"
keys F6
wait_for "F6-Lista i zaznaczanie"
keys F5
wait_for "Materialu i magazynu"
keys Home Down Down
keys Enter
wait_for "Porządek: Materialu i magazynu"
keys F4
wait_for "Zakres działania generatora"
type_text "A000005"
keys Enter
type_text "A000006"
keys Enter
wait_gone "Zakres działania generatora"
keys F10
wait_for "Liczba etykiet na towar:"
keys C-y
type_text "2"
keys Enter
sleep 0.3
keys C-w
wait_gone "Liczba etykiet na towar:"
for ((i = 0; i < 100; i++)); do
  [ "$(wc -l <"$cwd/FISK/runs.txt")" -ge 2 ] && break
  sleep 0.1
done
settled
while ! on_screen "Cenowka" || on_screen "F6-Lista i zaznaczanie"; do
  keys Escape
  settled
done
keys Escape
wait_for "Chcesz wyjść z przeglądu etykiet ?"
keys T
wait_gone "Chcesz wyjść z przeglądu etykiet ?"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$cwd" "$names" <<'PY' || e2e_fail "the label was not printed as it should be"
import ast, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, cwd, names = sys.argv[1], sys.argv[2], ast.literal_eval(sys.argv[3])
import struct
# ETIKIETY has a character field wider than 255 (the high byte of its width in the decimals
# byte), which python3-dbf does not read: its records are read from the file's layout here.
raw = open(data + '/ETIKIETY.dbf', 'rb').read()
count, head, size = struct.unpack('<IHH', raw[4:12])
fields, at = [], 1
for off in range(32, head - 1, 32):
    if raw[off] == 0x0D:
        break
    name = raw[off:off + 11].split(b'\0')[0].decode().lower()
    width = raw[off + 16] + (256 * raw[off + 17] if raw[off + 11:off + 12] == b'C' else 0)
    fields.append((name, at, width))
    at += width
rows = []
for i in range(count):
    rec = raw[head + i * size: head + (i + 1) * size]
    if rec[:1] == b'*':
        continue
    rows.append({n: rec[a:a + w].decode('cp852') for n, a, w in fields})
assert len(rows) == 1, len(rows)
r = rows[0]
assert (r['zaklad'], r['urzadzenie'], r['etykieta'].strip()) == ('1', 'eti', 'Cenowka'), r
assert r['parametry'][:9] == ' 3| 8|25|' and r['parametry'][9:].strip(' 0|') == '', r['parametry']
assert (r['znak_rozdz'], r['znak_ogran'], r['znak_konca']) == (';', '"', '.'), r
# The EtiSoft program's INI file got the label's characters.
ini = open(cwd + '/ETI/etykiety.ini', 'rb').read().decode('cp1250')
assert 'DividingChar=;' in ini and 'DelimitingChar="' in ini and 'BreakLineChar=.' in ini, ini
runs = open(cwd + '/FISK/runs.txt').read().splitlines()
assert runs == ['ETI|Etykiety|etykiety.exe|Cenowka.ett'] * 2, runs
got = open(cwd + '/FISK/run1.par', 'rb').read()
def rec(count, code, qty):
    name, price = names[code]
    return ('P;%d;"%s";"%s";"%s"\r\n' % (count, name, ('%.2f' % price).replace('.', ','),
                                         qty)).encode('cp1250')
want = rec(3, 'A000005', '2,25000') + rec(4, 'T000001', '4,00000')
assert got == want, (got, want)
# The generator's run: one record per goods card in the range, in code and warehouse order,
# two labels each, test print, and no item quantity (no document).
cards = dbf.Table(data + '/STAN_MAG.dbf', codepage='cp852')
cards.open()
chosen = sorted((c.material.strip(), c.magazyn, c.nazwa_mat.strip(), round(c.cena1, 2))
                for c in cards if not dbf.is_deleted(c) and c.filt == '11' and c.przeds == '0001'
                and c.zaklad == '1' and 'A000005' <= c.material.strip() <= 'A000006')
assert chosen, 'no goods in the range'
want2 = b''.join(('P;2;"%s";"%s";""\r\n' % (n, ('%.2f' % p).replace('.', ','))).encode('cp1250')
                 for _, _, n, p in chosen)
got2 = open(cwd + '/FISK/run2.par', 'rb').read()
assert got2 == want2, (got2, want2)
assert open(cwd + '/ETI/Cenowka.par', 'rb').read() == want2
# Nothing of the run is left under a temporary name.
import os
assert sorted(os.listdir(cwd + '/ETI')) == ['Cenowka.par', 'etykiety.exe', 'etykiety.ini'], os.listdir(cwd + '/ETI')
PY
echo "ok"
