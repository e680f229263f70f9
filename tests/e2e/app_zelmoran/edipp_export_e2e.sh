#!/usr/bin/env bash
# The EDI++ export of the current month on a fresh demo folder. First an invoice in euro (the
# demo's kind "Fw", two goods at two VAT rates) is made through the sales editor and a purchase
# (a receipt of the supplier's invoice "FZ 77/2026", two goods) through the warehouse editor.
# The settings are set on their screen ("Wprowadzanie", "Eksport do programów księgowych",
# "Parametry eksportu EDI++": a target folder, Windows-1250 letters); the run ("Eksport
# dokumentów EDI++") takes every document of the branch, the proposed file name and the
# proposed period (the first of the month to today). python3 then reads the file line by line:
# the [INFO] line of 24 fields naming code page 1250, one header line of 62 fields per document
# of the period with its amounts as NAGLOWEK holds them (python3-dbf), its VAT-rate lines
# summing to them with their sign (the discount correction's negative), the corrected invoice named in
# the correction, the purchase as "FZ" with the supplier's invoice number, the euro invoice
# with its stored złoty amounts, its currency EUR and its rate 4.2290, and each rate's VAT the sum of
# its stored lines, one contractor line of 30
# fields, the JPK_V7 marks and KSeF sections; documents outside the period are not there.
# Usage: edipp_export_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/exchange_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
out="$work/edi"
mkdir -p "$out"

open_accounting_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Enter
  wait_for "Przegląd i edycja dokumentów"
  keys End Up Up Up Up Up Enter # the submenu before "Eksport dla sieci handlowych"
  wait_for "Eksport dokumentów EDI++"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
sales_invoice Fw "A000005 2" "T000001 1"
source "$(dirname "$0")/warehouse_e2e_lib.sh" # the warehouse save's answers from here on
new_purchase "FZ 77/2026"
item A000005 10.00 4
item T000001 2.50 10
keys C-w
finish_save
leave_register
open_accounting_menu
keys Home Down Enter
wait_for "Parametry generowania plików w formacie EDI++"
keys Right # CP 1250
settled
keys Down
settled
keys C-y
type_text "$out"
keys Enter
settled
keys C-w
wait_gone "Parametry generowania plików w formacie EDI++"

keys Home Enter
generator_shown 30
keys F10
wait_for "Czy utworzyć raport dla wszystkich dokumentów ?"
keys T
# The proposed name shown whole, right before its extension.
wait_for "Nazwa pliku eksportu: EX$(date +%Y%m%d).EPP"
keys Enter
wait_for "Daty od..do"
keys Enter Enter
wait_for "Chcesz obejrzeć plik z opisem przebiegu eksportu?" 30
keys N
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
generator_gone

file="$(find "$out" -name '*.epp' | head -n 1)"
[ -n "$file" ] || e2e_fail "no EDI++ file in $out: $(ls "$out")"
[ -f "$out/ERR_EDI.TXT" ] || e2e_fail "no run log"
result="$("$PY" - "$data" "$file" <<'PY' 2>&1
import sys, datetime
from decimal import Decimal, ROUND_HALF_UP
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, path = sys.argv[1], sys.argv[2]
raw = open(path, 'rb').read()
assert raw.endswith(b'\r\n')
lines = raw[:-2].split(b'\r\n')
assert all(b'\n' not in l and b'\r' not in l for l in lines)
text = [l.decode('cp1250') for l in lines]
def split(line):
    f, cur, q = [], '', False
    for c in line:
        if c == '"': q = not q
        if c == ',' and not q:
            f.append(cur); cur = ''
        else:
            cur += c
    f.append(cur)
    return f
assert text[0] == '[INFO]'
info = split(text[1])
assert len(info) == 24, len(info)
assert info[0] == '"1.12"' and info[2] == '1250', info[:3]
today = datetime.date.today()
od = today.replace(day=1)
assert info[16] == od.strftime('%Y%m%d') + '000000', info[16]
nagl = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852'); nagl.open()
poz = dbf.Table(d + '/POZYCJE.dbf', codepage='cp852'); poz.open()
heads = [r for r in nagl if not dbf.is_deleted(r) and r.zaklad == '1']
docs, i = {}, 2
while i < len(text):
    if text[i] == '[NAGLOWEK]' and i + 1 < len(text):
        f = split(text[i + 1])
        if len(f) == 62:
            rates = []
            j = i + 2
            if j + 1 < len(text) and text[j] == '' and text[j + 1] == '[ZAWARTOSC]':
                j += 2
                while j < len(text) and text[j]:
                    rates.append(split(text[j])); j += 1
            docs[f[6].strip('"')] = (f, rates)
    i += 1
# The demo's VAT symbols of the rates its goods carry.
symbols = {Decimal(23): 'S', Decimal(8): 'T', Decimal(5): 'O'}
seen = currency = purchases = 0
for h in heads:
    nr = h.nr_dowodu.strip()
    inside = od <= h.data_dok <= today
    if h.dokument.strip() == 'Sn':
        continue
    if not inside:
        assert nr not in docs, nr + ' outside the period'
        continue
    assert nr in docs, (nr, list(docs))
    f, rates = docs[nr]
    seen += 1
    assert f[27] == '%.4f' % h.wartosc and f[28] == '%.4f' % h.kw_podatku, (f[27], f[28])
    assert f[29] == '%.4f' % (h.wartosc + h.kw_podatku), (nr, f[29])
    # A purchase is dated by the supplier's issue date (the receipt's editor takes none: empty).
    issued = h.data_wst if h.dokument.strip() == 'Pz' else h.data_dok
    assert f[21] == (issued.strftime('%Y%m%d') + '000000' if issued else ''), (nr, f[21])
    # The rate lines carry the header's sign, a correction's negative ones too.
    assert abs(sum(float(r[2]) for r in rates) - h.wartosc) < 0.00005, (rates, h.wartosc)
    kind = h.dokument.strip()
    assert abs(sum(float(r[3]) for r in rates) - h.kw_podatku) < 0.00005, (nr, rates)
    if f[0] == '"KFS"':
        assert kind == 'Kv' and h.wartosc < 0, (kind, h.wartosc)
    for r in rates:
        assert len(r) == 18
        if kind == 'Fw':
            # The euro invoice's VAT of a rate: its stored lines' VAT (each line's euro VAT
            # turned into złoty).
            stored = sum(Decimal(repr(p.kw_podatku)) for p in poz if not dbf.is_deleted(p)
                         and p.odnosnik == h.odnosnik and p.zaklad == '1'
                         and p.vat_symbol.strip() == symbols[Decimal(r[1])])
            assert Decimal(r[3]) == stored.quantize(Decimal('0.01')), (nr, r[:4], stored)
        else:
            # The VAT of the document's VAT structure: worked out from the rate's net sum.
            worked = (Decimal(r[2]) * Decimal(r[1]) / 100).quantize(Decimal('0.01'),
                                                                     ROUND_HALF_UP)
            assert Decimal(r[3]) == worked, (nr, r[:4], worked)
    # The amounts are złoty, also the euro invoice's, which names its currency and the rate
    # it was made at (the demo's average euro rate 4.229); the others are PLN at the rate 1.
    if kind == 'Fw':
        assert f[46] == '"EUR"' and f[47] == '4.2290', (nr, f[46:48])
    else:
        assert f[46] == '"PLN"' and f[47] == '1.0000', (nr, f[46:48])
    if kind == 'Fw':
        assert h.waluta.strip() == 'EUR', h.waluta
        currency += 1
        assert h.wal_wart > 0 and abs(h.wal_wart - h.wartosc) > 1, (h.wal_wart, h.wartosc)
    if kind == 'Pz':
        purchases += 1
        assert f[0] == '"FZ"' and f[4] == '"Fo FZ 77/2026"' and f[40] == '4', (f[0], f[4], f[40])
    if f[0] == '"KFS"':
        ref = h.nr_obcego.strip().rjust(6)
        kor = [x for x in heads if x.odnosnik == ref][0]
        assert f[7] == '"' + kor.nr_dowodu.strip() + '"', f[7]
assert seen >= 4 and currency == 1 and purchases == 1, (seen, currency, purchases)
def section(name):
    for k in range(len(text) - 4):
        if text[k] == '[NAGLOWEK]' and text[k + 1] == '"' + name + '"':
            rows, j = [], k + 4
            while j < len(text) and text[j]:
                rows.append(split(text[j])); j += 1
            return rows
    return None
knt = section('KONTRAHENCI')
assert knt and all(len(r) == 30 for r in knt), knt
# The demo's contractors hold domestic tax numbers: none is marked an EU contractor.
assert all(r[28] == '"PL"' and r[29] == '0' for r in knt), knt
marks = section('DOKUMENTYZNACZNIKIJPKVAT')
assert marks is not None and all(len(r) == 29 for r in marks) and len(marks) == seen, marks
ksef = section('DOKUMENTYKSEF')
assert ksef is not None and all(len(r) == 5 and r[4] == '' for r in ksef), ksef
print('ok', seen)
PY
)" || e2e_fail "the EDI++ file: $result"

keys Escape
wait_gone "Eksport dokumentów EDI++"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0
echo "ok"
