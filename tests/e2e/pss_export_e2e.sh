#!/usr/bin/env bash
# The PSS Spolem export on a fresh demo folder. The partner takes document numbers of at most
# 10 characters, and the demo's kinds number "FV 1/11/2026": no screen of the program sets a
# kind's numbering template (the administration module keeps it), so e2e_pss_fixture gives the
# kind Fa the template "FV ****" first. The settings are made on their screen ("Parametry
# eksportu PSS Społem": the target folder, the export straight after a save); two invoices are
# then entered and saved through the screens, each save writing DOWODY.TXT of its document;
# the batch run ("Eksport dokumentów PSS Społem") writes the two invoices marked in the
# generator's list. python3 reads each file record by record (CR LF, 17 fields each ended by
# ":") and finds the number, date, quantities and prices an outside reader (python3-dbf) finds
# in NAGLOWEK, POZYCJE and STAN_MAG.
# Usage: pss_export_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_pss_fixture>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
fixture="$4"
e2e_setup "$1" "$2" "$3"

data="$cfg/P0001"
PY=/usr/bin/python3
out="$work/pss"
mkdir -p "$out"
"$fixture" "$cfg" 0001 1 Fa "FV ****" || e2e_fail "the kind's template"

# A saved export said at the question level of the demo's operator.
SAVE_ANSWERS=("zakończył się powodzeniem!|Enter|!" "${SAVE_ANSWERS[@]}")

# An invoice for AGRO15 of one line: $1 the goods, $2 the quantity, $3 the line's value.
enter_invoice() {
  new_invoice_from_register
  keys N
  wait_for "Podpowiedź ceny z narzutem ?"
  keys Enter
  wait_for "Struktura stawkowa"
  settled
  add_line "$1" "$2" "$3"
  wait_for "NETTO:          $3"
  settled
  save_invoice
}

# The records of DOWODY.TXT ($1) against the documents numbered $2... in the tables.
check_file() {
  "$PY" - "$data" "$@" <<'PY'
import sys, os
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, path, numbers = sys.argv[1], sys.argv[2], sys.argv[3:]
def table(name):
    t = dbf.Table(os.path.join(d, name + '.dbf'), codepage='cp852'); t.open()
    return [r for r in t if not dbf.is_deleted(r)]
raw = open(path, 'rb').read()
assert raw.endswith(b'\r\n'), raw[-20:]
recs = []
for line in raw[:-2].split(b'\r\n'):
    f = line.decode('cp852').split(':')
    assert len(f) == 18 and f[-1] == '', f
    recs.append(f[:-1])
heads = {r.nr_dowodu.strip(): r for r in table('NAGLOWEK') if r.zaklad == '1' and r.dokument == 'Fa '}
cards = {r.material: r for r in table('STAN_MAG') if r.zaklad == '1' and r.filt == '11'}
lines = table('POZYCJE')
ewid = [k.rodz_ewid.strip() for k in table('DOKUMENT') if k.zaklad == '1' and k.dokument == 'Fa '][0]
want = []
for nr in numbers:
    h = heads[nr]
    for p in sorted([p for p in lines if p.zaklad == '1' and p.odnosnik == h.odnosnik and
                     int(p.nr_poz) > 0], key=lambda p: int(p.nr_poz)):
        want.append((h, p))
assert len(recs) == len(want), (len(recs), len(want))
for f, (h, p) in zip(recs, want):
    c = cards[p.material]
    assert f[11] == h.nr_dowodu.strip(), f
    assert f[1] == h.data_dok.strftime('%Y%m%d'), f
    assert f[2] == c.kodpaskowy.strip(), f
    # the standard "none" of the settings: the Polish letters as their base letters
    plain = str.maketrans('ĄĆĘŁŃÓŚŹŻąćęłńóśźż', 'ACELNOSZZacelnoszz')
    assert f[4] == c.nazwa_mat.strip().translate(plain) and f[15] == '1', f
    assert float(f[6]) == round(p.cena_sp, 2), (f[6], p.cena_sp)
    assert float(f[9]) == round(p.ilosc, 3), (f[9], p.ilosc)
    assert f[12] == '+' and f[13] == ('D' if ewid in ('', 'RN') else 'V') and f[14] == 'S12', f
print('ok')
PY
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_partner_menu "Eksport dokumentów PSS Społem"
keys End Up Up Up Up Enter
wait_for "Parametry generowania plików w formacie PSS Społem"
keys Down
settled
keys C-y
type_text "$out"
keys Enter
settled
keys Right # straight after a save: "Tak"
settled
keys C-w
wait_gone "Parametry generowania plików w formacie PSS Społem"
keys Escape
wait_gone "Eksport dokumentów PSS Społem"
keys Escape
wait_gone "Przegląd i edycja dokumentów"

open_document_register
enter_invoice A000005 3 579.60
[ -f "$out/DOWODY.TXT" ] || e2e_fail "no DOWODY.TXT after the save: $(ls "$out")"
check_file "$out/DOWODY.TXT" "FV 3" >/dev/null || e2e_fail "DOWODY.TXT of FV 3: $(check_file "$out/DOWODY.TXT" "FV 3" 2>&1 | tail -n 3)"
[ ! -e "$out/ERR_PSS.TXT" ] || e2e_fail "a run description after a good export: $(cat "$out/ERR_PSS.TXT")"
enter_invoice T000001 2 500.80
check_file "$out/DOWODY.TXT" "FV 4" >/dev/null || e2e_fail "DOWODY.TXT of FV 4: $(check_file "$out/DOWODY.TXT" "FV 4" 2>&1 | tail -n 3)"
keys Escape
register_left_to "Eksport dla sieci handlowych"

# The batch: the two new invoices marked (the last two of the kind's list).
rm -f "$out/DOWODY.TXT"
keys End Up Up Up Up Enter
wait_for "Eksport dokumentów PSS Społem"
keys End Up Up Up Up Up Enter
generator_shown 30
keys F6
wait_for "Oznacz/Odznacz"
keys Down Down Space Down Space Enter
wait_gone "Oznacz/Odznacz"
keys F10
wait_for "Chcesz obejrzeć plik z opisem przebiegu eksportu?" 60
keys N
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
generator_gone
check_file "$out/DOWODY.TXT" "FV 3" "FV 4" >/dev/null ||
  e2e_fail "the batch's DOWODY.TXT: $(check_file "$out/DOWODY.TXT" "FV 3" "FV 4" 2>&1 | tail -n 3)"

keys Escape
wait_gone "Eksport dokumentów PSS Społem"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0
echo "ok"
