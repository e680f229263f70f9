#!/usr/bin/env bash
# The statement of documents posted to the book of revenue and expenses: the invoices ("Fa ") of
# the working month, all of them one by one, printed to a file; their book positions taken off
# first (as after a posting whose position was lost), the book question answered yes and the
# description of economic events accepted, the others no. An outside reader (python3-dbf) then
# finds every printed invoice with a position in NAGLOWEK and entered once in KSIEGA under that
# position with its net value.
# Usage: statement_book_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/statement_e2e_lib.sh"

data="$cfg/P0001"
PY=/usr/bin/python3

# The invoices' book positions taken off, byte for byte in place (the field is in no index).
"$PY" - "$data" <<'PY'
import sys
d = sys.argv[1]
with open(d + '/NAGLOWEK.dbf', 'r+b') as f:
    head = f.read(32)
    count = int.from_bytes(head[4:8], 'little')
    hlen, rlen = int.from_bytes(head[8:10], 'little'), int.from_bytes(head[10:12], 'little')
    fields, off, pos = {}, 1, 32
    while True:
        f.seek(pos)
        desc = f.read(32)
        if desc[0] == 0x0D:
            break
        fields[desc[:11].split(b'\0')[0].decode().upper()] = (off, desc[16])
        off += desc[16]
        pos += 32
    for n in range(count):
        f.seek(hlen + n * rlen)
        rec = f.read(rlen)
        o, w = fields['DOKUMENT']
        if rec[0:1] != b'*' and rec[o:o + w] == b'Fa ':
            o, w = fields['LP']
            f.seek(hlen + n * rlen + o)
            f.write(b' ' * (w - 1) + b'0')
PY
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_statement_for_month
# The documents: all of them, one by one (the highlight stands on the kind after the period).
keys Down
keys Enter
wait_for "Podaj numer dokumentu"
keys End
keys Enter
wait_gone "Podaj numer dokumentu"
settled
screen_line "Numer dokumentu:" | grep -qF "Wszystkie - pojedynczo" || e2e_fail "no one-by-one choice"
keys End
keys Enter
wait_for "Urządzenie wyjściowe"
keys Down Down
keys Enter
settled
type_text "ZESTKS.TXT"
keys Enter
report="$work/cwd/ZESTKS.TXT"
answered=0
for _ in $(seq 20); do
  settled 10
  if screen | grep -qF "Czy zaksięgować (Księga/Ryczałt) dokumenty z zestawienia ?"; then
    keys T; answered=1; continue
  fi
  if screen | grep -qF "dokumenty z zestawienia ?"; then keys N; continue; fi
  if screen | grep -qF "Opis zdarzenia"; then keys Enter; continue; fi
  if screen | grep -qF "Przesyłanie dokumentów zakończone."; then
    screen_line "Liczba pozycji zaksięgowanych :" >"$work/done.txt"; keys Enter; continue
  fi
  if screen | grep -qF "nie ma znaczenia"; then keys Enter; continue; fi
  break
done
[ "$answered" = 1 ] || e2e_fail "no book question: $(screen)"
wait_for "Parametry zestawienia"
keys Escape
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
[ -s "$report" ] || e2e_fail "no statement file"
grep -q "[1-9]" "$work/done.txt" || e2e_fail "nothing posted: $(cat "$work/done.txt")"

"$PY" - "$data" "$report" <<'PY' || e2e_fail "the register does not agree with the statement"
import re, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, report = sys.argv[1], sys.argv[2]
def table(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]
text = open(report, 'rb').read().decode('cp852', 'replace')
printed = set()
for line in text.splitlines():
    cells = [c.strip() for c in re.split('[|\u2502]', line)]
    if len(cells) >= 8 and cells[1].isdigit():
        printed.add(cells[2])
assert printed, 'nothing printed'
heads = {h.nr_dowodu.replace(' ', ''): h for h in table('NAGLOWEK')
         if h.przeds == '0001' and h.zaklad == '1' and h.dokument == 'Fa '}
entries = {}
for k in table('KSIEGA'):
    if k.przeds == '0001' and k.zaklad == '1':
        e = entries.setdefault(k.odnosnik, [0, 0.0, set()])
        e[0] += 1
        e[1] += k.kwota
        e[2].add(k.lp)
for nr in printed:
    h = heads[nr]
    assert h.lp and h.lp > 0, (nr, h.lp)
    e = entries.get(h.odnosnik)
    assert e and e[2] == {h.lp}, (nr, e, h.lp)
    assert abs(e[1] - h.wartosc) < 0.005, (nr, e, h.wartosc)
print('entered', len(printed))
PY
echo "ok"
