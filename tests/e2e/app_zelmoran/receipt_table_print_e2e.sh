#!/usr/bin/env bash
# The goods receipt table of a printed invoice: the demo folder's invoice form gets a "#to" line
# in its closing section; the batch print of the period ("Wydruki", "Emisja dokumentów") to a
# report file prints, for each invoice, the table with a row per item (its goods name and
# quantity) and its "Razem:" line, and the rest of the invoice after it; no window tells of a
# missing table, and the program ends cleanly.
# Usage: receipt_table_print_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

invoice_form_lines "#to"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "System VORNA - program ZELMORAN"
open_emission
emit_since_last_month_to_file "odbior.txt"
wait_for "Wprowadzanie parametrów emisji"
on_screen "nie jest jeszcze dostępna" && e2e_fail "a window tells of a missing table"
keys Escape
wait_gone "Wprowadzanie parametrów emisji"
keys Escape
wait_gone "Emisja dokumentów"
leave_program
e2e_expect_end 0

out="$rep/odbior.txt"
[ -f "$out" ] || e2e_fail "no report file $out"
folder="$(dirname "$(find "$cfg" -ipath '*/P0001/NAGLOWEK.dbf' | head -n 1)")"
/usr/bin/python3 - "$out" "$folder" <<'PY' || e2e_fail "an invoice lacks its goods receipt table"
import glob, os, sys, dbf
text = open(sys.argv[1], 'rb').read().decode('cp852')
def table(name):
    path = [p for p in glob.glob(os.path.join(sys.argv[2], '*')) if os.path.basename(p).lower() == name.lower() + '.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    return t
names = {(r.material.strip(), r.magazyn): r.nazwa_mat.strip()[:40] for r in table('STAN_MAG')
         if not dbf.is_deleted(r) and r.filt == '11'}
items = {}
for r in table('POZYCJE'):
    if not dbf.is_deleted(r) and r.przeds == '0001' and r.nr_poz.strip() not in ('', '0'):
        items.setdefault(r.odnosnik, []).append((names[(r.material.strip(), r.magazyn)], int(r.ilosc)))
invoices = sorted((r.data_dok, r.nr_dowodu.strip(), r.odnosnik)
                  for r in table('NAGLOWEK')
                  if not dbf.is_deleted(r) and r.przeds == '0001' and r.dokument == 'Fa ' and r.aktualny)
assert len(invoices) == 2, invoices
starts = [text.index('FAKTURA VAT nr ' + number) for _, number, _ in invoices] + [len(text)]
for k, (_, number, odnosnik) in enumerate(invoices):
    part = text[starts[k]:starts[k + 1]]
    lines = part.splitlines()
    assert any('Nazwa towaru' in l for l in lines), (number, part)
    for name, qty in items[odnosnik]:
        row = [l for l in lines if name in l and f'{qty:5d}' in l]
        assert row, (number, name, qty, part)
    razem = part.index('Razem:')
    assert part.index('Wystawił(a)') > razem, (number, part)
PY
echo "ok"
