#!/usr/bin/env bash
# The PC-Market export on a fresh demo folder. The settings are set on their screen
# ("Wprowadzanie", "Eksport dla sieci handlowych", "Parametry eksportu PC-Market": a target
# folder); the export run ("Eksport dokumentów PC-Market", which lists the invoices and the
# unfactured sales, not the demo's value correction) takes the demo's two invoices, marked in
# the generator's list, into one file each: python3 reads each file line by line (CR LF,
# sections of name=value lines) and finds the number, the lines and the totals per VAT rate an
# outside reader (python3-dbf) finds in NAGLOWEK and POZYCJE, the
# names in Mazovia letters; the run report names both documents. The branch is given two
# accounts (its bank's and a second one without a bank name): the run lists them for the first document
# ("Wybierz bank zakładu", F2 showing the highlighted one's account), the second is picked and
# kept for the run's other document ("Tak"), and both files name it. The run is made again in
# Latin 2 (the files replaced at the question), with the same totals.
# Usage: pcmarket_export_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
out="$work/pcm"
mkdir -p "$out"
# The branch's two accounts: its bank's and one without a bank name.
"$PY" - "$cfg" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
z = dbf.Table(sys.argv[1] + '/ZAKLAD.dbf', codepage='cp852'); z.open(dbf.READ_WRITE)
for r in z:
    if r.przeds == '0001' and r.zaklad == '1':
        with r:
            r.bank = 'Bank Oddzialu'
            r.konto = '11 1111 1111'
            r.konto3 = '33 3333 3333'
z.close()
PY


run_export() { # $1: the report file, $2: the answer to an existing file ("" none asked)
  keys Home Down Down Enter
  generator_shown 30
  keys F6
  wait_for "Oznacz/Odznacz"
  keys Space Space Enter # the two invoices
  wait_gone "Oznacz/Odznacz"
  keys F10
  settled
  choose_file_device "$1"
  # The branch's accounts for the first document: F2 on the second shows its account.
  wait_for "Wybierz bank zakładu" 30
  keys Down F2
  wait_for "Konto: 33 3333 3333"
  wait_for "Naciśnij dowolny klawisz ..."
  keys Space
  wait_gone "Konto: 33 3333 3333"
  keys Enter
  wait_for "Czy użyć go dla wszystkich przetwarzanych dokumentów ?"
  keys Enter # "Tak": no list for the second document
  if [ -n "$2" ]; then
    wait_for "Czy zastąpić istniejący plik ?" 30
    keys "$2"
  fi
  # The generator's screen comes back after the run: Esc leaves it.
  leave_generator
  generator_gone
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_partner_menu "Eksport dokumentów PC-Market"
keys End Enter
wait_for "Parametry generowania plików w formacie PC-Market"
keys Down
settled
keys C-y
type_text "$out"
keys Enter
settled
keys C-w
wait_gone "Parametry generowania plików w formacie PC-Market"

run_export pcm_raport1.txt ""

check() { # $1: the letters' standard (1 Mazovia, 2 Latin 2)
  "$PY" - "$data" "$out" "$1" <<'PY'
import sys, os
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, out, st = sys.argv[1], sys.argv[2], sys.argv[3]
PL = 'ĄĆĘŁŃÓŚŹŻąćęłńóśźż'
MAZ = bytes([0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1,
             0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7])
def decode(b):
    if st == '2':
        return b.decode('cp852')
    s = ''
    for c in b:
        s += PL[MAZ.index(c)] if c in MAZ else bytes([c]).decode('cp852')
    return s
def parse(path):
    raw = open(path, 'rb').read()
    assert raw.endswith(b'\r\n'), path
    secs = []
    for line in raw[:-2].split(b'\r\n'):
        assert b'\n' not in line and b'\r' not in line, line
        if line.startswith(b'[') and line.endswith(b']'):
            secs.append((line[1:-1].decode('ascii'), {}))
            continue
        k, v = line.split(b'=', 1)
        secs[-1][1][k.decode('ascii')] = decode(v)
    return secs
nagl = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852'); nagl.open()
poz = dbf.Table(d + '/POZYCJE.dbf', codepage='cp852'); poz.open()
kontr = dbf.Table(d + '/KONTRAHE.dbf', codepage='cp852'); kontr.open()
names = {r.kontrahent: r.nazwa.strip() for r in kontr if not dbf.is_deleted(r)}
heads = {r.odnosnik.strip(): r for r in nagl if not dbf.is_deleted(r)}
files = sorted(os.listdir(out))
assert files == ['fa1.txt', 'fa2.txt'], files
for name, ref, kind in (('fa1.txt', '1', 'FW'), ('fa2.txt', '3', 'FW')):
    secs = parse(os.path.join(out, name))
    s = dict((n, v) for n, v in secs if not n.startswith(('POZYCJA ', 'VAT ')))
    h = heads[ref]
    doc = s['DOKUMENT']
    assert doc['Standard'] == ('MA' if st == '1' else 'LA'), doc['Standard']
    assert doc['TypDokumentu'] == kind, doc['TypDokumentu']
    assert doc['Numer'] == h.nr_dowodu.strip(), doc['Numer']
    assert doc['DataWystawienia'] == h.data_dok.strftime('%d.%m.%Y')
    assert s['ODBIORCA']['Nazwa'] == names[h.kontrahent], s['ODBIORCA']['Nazwa']
    assert s['WYSTAWCA']['Konto'] == '33 3333 3333', s['WYSTAWCA']
    assert s['WYSTAWCA']['Bank'] == '', s['WYSTAWCA']
    lines = sorted([p for p in poz if not dbf.is_deleted(p) and p.odnosnik == h.odnosnik],
                   key=lambda p: int(p.nr_poz))
    blocks = [v for n, v in secs if n.startswith('POZYCJA ')]
    assert len(blocks) == len(lines), (len(blocks), len(lines))
    sign = -1 if kind == 'ZD' else 1
    per_rate = {}
    for b, p in zip(blocks, lines):
        assert b['Wartosc'] == 'n%.2f' % (sign * round(p.wartosc_p, 2)), (b['Wartosc'], p.wartosc_p)
        assert float(b['Ilosc']) == sign * round(p.ilosc, 2)
        r = per_rate.setdefault(b['StawkaVAT'], [0.0, 0.0])
        r[0] += p.wartosc_p
        r[1] += p.kw_podatku
    vat = [v for n, v in secs if n.startswith('VAT ')]
    assert sum(float(v['Netto']) for v in vat) == round(h.wartosc, 2) or \
        abs(sum(float(v['Netto']) for v in vat) - h.wartosc) < 0.005
    assert abs(sum(float(v['Podatek']) for v in vat) - h.kw_podatku) < 0.005
    if kind == 'FW':
        assert len(vat) == len(per_rate), (vat, per_rate)
        for v in vat:
            assert abs(float(v['Netto']) - per_rate[v['Stawka']][0]) < 0.005, v
            assert abs(float(v['Podatek']) - per_rate[v['Stawka']][1]) < 0.005, v
    assert s['RAZEM']['Brutto'] == '%.2f' % (h.wartosc + h.kw_podatku), s['RAZEM']['Brutto']
print('ok')
PY
}
check 1 >/dev/null || e2e_fail "the PC-Market files in Mazovia: $(check 1 2>&1 | tail -n 3)"
report="$(find "$work" -name 'pcm_raport1.txt' | head -n 1)"
[ -n "$report" ] || e2e_fail "no run report"
grep -aqF "Wyeksportowany do pliku: fa1.txt" "$report" || e2e_fail "the report: $(cat "$report")"
grep -aqF "Wyeksportowany do pliku: fa2.txt" "$report" || e2e_fail "the report: $(cat "$report")"

# The same documents in Latin 2: the first file asked about, all replaced.
keys End Enter
wait_for "Parametry generowania plików w formacie PC-Market"
keys Right
settled
keys C-w
wait_gone "Parametry generowania plików w formacie PC-Market"
run_export pcm_raport2.txt W
check 2 >/dev/null || e2e_fail "the PC-Market files in Latin 2: $(check 2 2>&1 | tail -n 3)"

keys Escape
wait_gone "Eksport dokumentów PC-Market"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0
echo "ok"
