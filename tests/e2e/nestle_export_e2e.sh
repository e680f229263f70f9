#!/usr/bin/env bash
# The Nestle export of a month on a fresh demo folder. The goods of the Nestle group and their
# additional data (code, unit, weight) are put in place by e2e_nestle_fixture; the settings are
# made on their screens ("Eksport dla sieci handlowych", "Parametry eksportu Nestle": the target
# folder, the data sources from the goods' additional data, the group marked in the groups
# dictionary, the kinds Fa and Kv marked in the kinds' list, saved); the run ("Eksport danych
# do Nestle SWED ICE") takes the period from the first day of the previous month up to today,
# whose three documents (the demo's two invoices, a month apart, and its discount correction)
# hold goods of the group; the correction gives each line of the invoice turned, then the line
# as it stands, together its negative net. python3 then reads KATALOG.TXT and
# FAKTURY.TXT record by record (CR LF, ";" fields) and finds the goods cards, customers and
# lines an outside reader (python3-dbf) finds in STAN_MAG, KONTRAHE, NAGLOWEK and POZYCJE, the
# values of each document adding up to its lines'; NESTRAP.TXT says the run succeeded.
# Usage: nestle_export_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_nestle_fixture>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
fixture="$4"
e2e_setup "$1" "$2" "$3"

data="$cfg/P0001"
PY=/usr/bin/python3
out="$work/nst"
mkdir -p "$out"
"$fixture" "$cfg" 0001 1 T000001 T000003 T000009 || e2e_fail "the Nestle goods data"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_partner_menu "Eksport danych do Nestle SWED ICE"

# The settings.
keys End Up Up Enter
wait_for "Parametry eksportu danych do SWED ICE Nestle"
keys Enter
wait_for "Parametry generowania plików w formacie NESTLE"
keys C-y
type_text "$out"
keys Enter
settled
keys Left Down  # the files not shown after the run
settled
keys Down       # ISO 8859-2
settled
keys Right Down # the Nestle code: the first definition
settled
keys Right Right Down Down Down Down # the Nestle unit: the second definition
settled
keys Right Right Right # the Nestle unit's weight: the third definition
settled
keys C-w
wait_gone "Parametry generowania plików w formacie NESTLE"
# The groups dictionary (the menu now stands on its second item): the group marked.
keys Enter
wait_for "Lody Nestle"
keys +
settled
keys Enter
wait_gone "Lody Nestle"
# The kinds: Fa (first) and Kv (the third K: after Kp and the van's Ks).
keys Enter
wait_for "Spacja/Enter-Zaznaczenie"
keys Space
settled
keys K
settled
keys K
settled
keys K Space
settled
keys C-w
wait_gone "Spacja/Enter-Zaznaczenie"
keys Enter
wait_for "Chcesz zapisać parametry ?"
keys T
wait_gone_past_notes "Parametry eksportu danych do SWED ICE Nestle" "Parametry zostały zapisane !"

mem="$(find "$cfg" -iname 'NST00011.*' | head -n 1)"
[ -n "$mem" ] || e2e_fail "no Nestle settings file"
doki="$("$memcheck" "$mem" nst_doki)"
for k in "Fa " "Kv "; do
  [[ " $doki " == *" $k"* ]] || e2e_fail "the kinds saved: '$doki'"
done
[ "$("$memcheck" "$mem" nst_grupy)" = "|    7" ] || e2e_fail "the groups saved: $("$memcheck" "$mem" nst_grupy)"
[ "$("$memcheck" "$mem" nst_kodnst)" = "   1" ] || e2e_fail "the code's source: $("$memcheck" "$mem" nst_kodnst)"

# The run from the first day of the previous month up to today.
first="$(date -d "$(date +%Y-%m-01) -1 month" +%d%m%Y)" # the demo's first invoice is a month old
last="$(date +%d%m%Y)"
keys Home Down Down Down Down Down Down Enter
for ((n = 0; n < 100; n++)); do
  e2e_look
  if [[ $shot == *"Daty od..do"* ]]; then
    break
  elif [[ $shot == *"Chcesz wyeksportować dane do Nestle SWED ICE ?"* ]]; then
    keys T
  fi
  sleep 0.1
done
wait_for "Daty od..do"
type_text "$first"
keys Enter
settled
keys C-y
type_text "$last"
keys Enter
wait_for "Chcesz przeglądać raport ?" 60
keys N
wait_gone "Chcesz przeglądać raport ?"

"$PY" - "$data" "$out" "$cfg" "$first" <<'PY' || e2e_fail "the Nestle files"
import sys, os, datetime
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, out, cfg = sys.argv[1], sys.argv[2], sys.argv[3]
def table(name):
    t = dbf.Table(os.path.join(d, name + '.dbf'), codepage='cp852'); t.open()
    return [r for r in t if not dbf.is_deleted(r)]
def records(name):
    files = {f.lower(): f for f in os.listdir(out)}
    raw = open(os.path.join(out, files[name]), 'rb').read()
    assert raw.endswith(b'\r\n'), name
    return [l.decode('iso-8859-2').split(';') for l in raw[:-2].split(b'\r\n')]
goods = {'T000001', 'T000003', 'T000009'}
today = datetime.date.today()
zaklad = dbf.Table(os.path.join(cfg, 'ZAKLAD.dbf'), codepage='cp852'); zaklad.open()
nip = [r.nip for r in zaklad if r.przeds == '0001' and r.zaklad == '1'][0].strip().replace('-', '')
cards = {r.material.strip(): r for r in table('STAN_MAG')
         if r.zaklad == '1' and r.filt == '11' and r.material.strip() in goods}
cat = records('katalog.txt')
assert cat[0] == ['CATHDR', nip, today.strftime('%Y%m%d')], cat[0]
assert cat[-1] == ['CATCNT', '3'], cat[-1]
seen = set()
for r in cat[1:-1]:
    assert r[0] == 'PRDDET' and len(r) == 10, r
    c = cards[r[3]]
    seen.add(r[3])
    assert r[1] == c.kodpaskowy.strip(), r
    assert r[2] == 'NST' + r[3], r
    assert r[4] == c.nazwa_mat.strip(), (r[4], c.nazwa_mat)
    assert r[5:] == ['szt.', '', 'opak.', '6000', '12'], r
assert seen == goods, seen
fak = records('faktury.txt')
first = datetime.datetime.strptime(sys.argv[4], '%d%m%Y').date()
last = today
assert fak[0] == ['RPTHDR', nip, today.strftime('%Y%m%d'), first.strftime('%Y%m%d'),
                  last.strftime('%Y%m%d')], fak[0]
heads = {r.nr_dowodu.strip(): r for r in table('NAGLOWEK')
         if r.zaklad == '1' and r.dokument in ('Fa ', 'Kv ') and first <= r.data_dok <= last}
assert len(heads) == 3, sorted(heads)
lines = table('POZYCJE')
kontr = {r.kontrahent: r for r in table('KONTRAHE')}
i, docs = 1, 0
while fak[i][0] == 'INVHDR':
    h = fak[i]
    n = heads.pop(h[2])
    k = kontr[n.kontrahent]
    assert h[1] == k.nip.strip().replace('-', ''), h
    assert h[8] == n.kontrahent.strip() and h[9] == k.nazwa.strip(), h
    assert h[13] == n.data_dok.strftime('%Y%m%d'), h
    want = sorted([p for p in lines if p.zaklad == '1' and p.odnosnik == n.odnosnik and
                   p.material.strip() in goods], key=lambda p: int(p.nr_poz))
    i += 1
    if n.dokument == 'Kv ':
        # Each changed line: the invoice's line turned, then the line as it stands.
        total = units = 0
        for p in want:
            before, after = fak[i], fak[i + 1]
            i += 2
            assert float(before[3]) == -p.ilosc and float(after[3]) == p.ilosc, (before, after)
            b = int(before[5]) + int(before[6]) / 100
            a = int(after[5]) + int(after[6]) / 100
            assert abs(b + p.old_cw) < 0.005 and abs(a - p.wartosc_p) < 0.005, (before, after)
            total += a + b
        assert n.wartosc < 0 and abs(total - sum(p.wartosc_p - p.old_cw for p in want)) < 0.005
        assert fak[i][0] == 'INVCNT' and fak[i][1] == str(2 * len(want)), fak[i]
        i += 1
        docs += 1
        continue
    sign = 1
    total = units = 0
    for p in want:
        r = fak[i]; i += 1
        assert r[0] == 'INVDET' and r[1] == cards[p.material.strip()].kodpaskowy.strip(), r
        assert float(r[3]) == sign * p.ilosc, (r, p.ilosc)
        total += int(r[5]) + int(r[6]) / 100
        units += sign * p.ilosc
        assert abs(int(r[5]) + int(r[6]) / 100 - sign * p.wartosc_p) < 0.005, (r, p.wartosc_p)
    assert abs(total - sign * sum(p.wartosc_p for p in want)) < 0.005
    assert fak[i][0] == 'INVCNT' and fak[i][1] == str(len(want)) and float(fak[i][2]) == units, fak[i]
    i += 1
    docs += 1
assert not heads, heads
assert fak[i:] == [['RPTCNT', '3']], fak[i:]
files = {f.lower(): f for f in os.listdir(out)}
rap = open(os.path.join(out, files['nestrap.txt']), 'rb').read()
assert len(rap) % 80 == 0 and rap.endswith(b'\r\n'), len(rap)
assert b'Eksport zakonczony powodzeniem' in rap, rap
assert sorted(files) == ['faktury.txt', 'katalog.txt', 'nestrap.txt'], sorted(files)
print('ok')
PY

keys Escape
wait_gone "Eksport danych do Nestle SWED ICE"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0
echo "ok"
