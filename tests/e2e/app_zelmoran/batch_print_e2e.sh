#!/usr/bin/env bash
# Batch printing from the main menu ("Wydruki", "Emisja dokumentów"): the form comes up with
# the invoice kind; the period is set from the first day of the previous month to today, which
# holds both invoices of the demo folder; "WYDRUKI" asks the copies and the device, and the
# batch goes to a report file. Every invoice of the period is printed once, in date order, with
# its customer, its lines and its totals. A second run prints one invoice chosen in the document
# picker, after its duplicate information (Ctrl+N), to the file named by the invoice's number as
# the device window proposes it; the program ends cleanly.
# Usage: batch_print_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "System VORNA - program ZELMORAN"
open_emission
wait_for "Numer dokumentu: Wszystkie"
emit_since_last_month_to_file "emisja.txt"
wait_for "Wprowadzanie parametrów emisji"
# A second run for one document chosen in the picker: from "WYDRUKI" up to "Numer dokumentu",
# "Wybór numeru dokumentu"; Ctrl+N tells that the first invoice's duplicate was never printed,
# Enter chooses it, and it alone goes to the file its number names.
keys Up Up Up Up
keys Enter
wait_for "Podaj numer dokumentu"
keys Down
keys Enter
wait_for "Wybór dokumentu"
keys C-n
wait_for "Informacja o duplikacie"
wait_for "Duplikatu nie drukowano!"
keys Escape
wait_gone "Informacja o duplikacie"
keys Enter
wait_gone "Wybór dokumentu"
wait_for "Wprowadzanie parametrów emisji"
keys Down Down Down
keys Enter
wait_for "Ilość egzemplarzy"
keys Enter
keys Enter
wait_for "Urządzenie wyjściowe"
keys Down
keys Down
keys Enter
wait_for "Nazwa pliku:"
proposal="$(screen_line "Nazwa pliku:")"
keys Enter
wait_for "Wprowadzanie parametrów emisji"
keys Escape
wait_gone "Wprowadzanie parametrów emisji"
keys Escape
wait_gone "Emisja dokumentów"
leave_program
e2e_expect_end 0

out="$rep/emisja.txt"
[ -f "$out" ] || e2e_fail "no report file $out"
folder="$(dirname "$(find "$cfg" -ipath '*/P0001/NAGLOWEK.dbf' | head -n 1)")"
/usr/bin/python3 - "$out" "$folder" "$rep" "$proposal" <<'PY' || e2e_fail "the report file does not hold each invoice of the period once, in order, or the chosen one is not in the file its number names"
import glob, os, re, sys, dbf
text = open(sys.argv[1], 'rb').read().decode('cp852')
def table(name):
    path = [p for p in glob.glob(os.path.join(sys.argv[2], '*')) if os.path.basename(p).lower() == name.lower() + '.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    return t
names = {r.material.strip(): r.nazwa_mat.strip()[:12] for r in table('STAN_MAG') if not dbf.is_deleted(r)}
customers = {r.kontrahent: r.nazwa.strip() for r in table('KONTRAHE') if not dbf.is_deleted(r) and r.przeds == '0001'}
items = {}
for r in table('POZYCJE'):
    if not dbf.is_deleted(r) and r.przeds == '0001':
        items.setdefault(r.odnosnik, []).append(names.get(r.material.strip(), r.material.strip()))
invoices = sorted((r.data_dok, r.nr_dowodu.strip(), r.kontrahent, r.odnosnik,
                   float(r.wartosc) + float(r.kw_podatku))
                  for r in table('NAGLOWEK')
                  if not dbf.is_deleted(r) and r.przeds == '0001' and r.dokument == 'Fa ' and r.aktualny)
assert len(invoices) == 2, invoices
assert 'Brak dokumentów' not in text, text
starts = []
for data, number, customer, odnosnik, gross in invoices:
    assert text.count('FAKTURA VAT nr ' + number) == 1, (number, text)
    starts.append(text.index('FAKTURA VAT nr ' + number))
starts.append(len(text))
assert starts == sorted(starts), text
for k, (data, number, customer, odnosnik, gross) in enumerate(invoices):
    part = text[starts[k]:starts[k + 1]]
    assert customers[customer] in part, (number, customers[customer], part)
    for name in items[odnosnik]:
        assert name in part, (number, name, part)
    amount = f'{gross:,.2f}'.replace(',', ' ')
    assert 'Do zapłaty:' in part and amount in part, (number, amount, part)
# The document chosen in the picker (the first of the period) was printed alone, to the file
# its number names (letters and digits upper-cased, anything else one "_").
name = re.sub(r'[^0-9A-Za-z-]+', '_', invoices[0][1]).strip('_-').upper() + '.TXT'
assert 'Nazwa pliku: ' + name in sys.argv[4], (name, sys.argv[4])
one = open(os.path.join(sys.argv[3], name), 'rb').read().decode('cp852')
assert one.count('FAKTURA VAT nr ' + invoices[0][1]) == 1, one
assert 'FAKTURA VAT nr ' + invoices[1][1] not in one, one
PY
echo "ok"
