#!/usr/bin/env bash
# The fiscal receipt made from a saved invoice, on a fresh demo folder with receipts to invoices
# always made ("Sposób wystawiania paragonów wtórnych do faktur: Zawsze") and a fiscal printer
# configured, its rates given and its day begun from the menu ("Drukarka fiskalna"). A new
# invoice to AGRO15 of 2 x A000005 is saved ("Wprowadzanie", "Przegląd i edycja dokumentów",
# Ins, "Sprzedaż", "ZAPISANIE DANYCH"): the receipt kind Pa is chosen ("Wybierz symbol
# paragonu"), the prices are left net, and the receipt's number is accepted as proposed in its
# window ("Numer dokumentu Pa"). An outside reader (python3-dbf) then finds one receipt PA 1 for
# the anonymous customer, marked as the invoice's secondary document (wtorny 1) with the
# invoice marked as its primary (wtorny 2) and each naming the other in its description, the
# invoice's line copied onto it with its quantity and values and without its purchase values,
# and the kind's counter at the receipt's number.
# Usage: secondary_receipt_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that sets the parameter.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
file="$(param_file 0001 1)"
"$fixture" "$cfg" 0001 1 param "$file" sp_wtor_fa 4 || e2e_fail "sp_wtor_fa not set"
# The demo numbers packaging from 900000: the printer's PLU range takes them.
printf '[drukarka]\r\nmax_plu=999999\r\n' >"$data/FISKDRUK.INI"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
add_printer_device "Kasa 1"
keys Escape
wait_gone "Zdefiniowane urządzenia"
keys Escape
kind_fiscal_rates 1 DRUKARKA
begin_fiscal_day
wait_for "$MAIN_MENU"

open_document_register
new_invoice_from_register
keys Enter
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"
settled
add_line A000005 2 ""
SAVE_ANSWERS=("Wybierz symbol paragonu|Enter|!"
  "Czy chcesz ustawić parametr na ceny BRUTTO ?|N|!"
  "Numer dokumentu Pa|Enter|!"
  "═Pierwszy format dokumentu═|Enter"
  "═Drugi format dokumentu═|Enter"
  "Wydruk paragonu zakończony pomyślnie.|Enter|!"
  "${SAVE_ANSWERS[@]}")
save_invoice
leave_register_after_save "PA 1/${E2E_NOW_MY}"

"$PY" - "$data" <<'PY' || e2e_fail "the invoice's receipt is not as made"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data = sys.argv[1]
NOW_MY = os.environ['E2E_NOW_MY']
def rows(name):
    t = dbf.Table(os.path.join(data, name + '.dbf'), codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1']
heads = rows('NAGLOWEK')
inv = [h for h in heads if h.nr_dowodu.strip() == 'FV 3/' + NOW_MY]
rec = [h for h in heads if h.dokument == 'Pa ']
assert len(inv) == 1 and len(rec) == 1, (len(inv), [h.nr_dowodu.strip() for h in rec])
inv, rec = inv[0], rec[0]
assert rec.nr_dowodu.strip() == 'PA 1/' + NOW_MY and int(rec.numer) == 1, (rec.nr_dowodu, rec.numer)
assert (inv.wtorny, rec.wtorny, rec.czy_nic) == (2, 1, True), (inv.wtorny, rec.wtorny, rec.czy_nic)
assert rec.kontrahent == '     0' and rec.skrot.strip() == '', (rec.kontrahent, rec.skrot)
assert inv.kontrahent.strip() not in ('', '0'), inv.kontrahent
assert rec.odnosnik != inv.odnosnik
assert ('Pa  PA 1/' + NOW_MY) in inv.opis, inv.opis
assert rec.opis.startswith('Fa  FV 3/' + NOW_MY), rec.opis
lines = rows('POZYCJE')
mine = [p for p in lines if p.odnosnik == inv.odnosnik]
theirs = [p for p in lines if p.odnosnik == rec.odnosnik]
assert len(mine) == 1 and len(theirs) == 1, (len(mine), len(theirs))
i, r = mine[0], theirs[0]
assert (r.nr_poz, r.material.strip(), r.ilosc) == ('    1', 'A000005', 2), (r.nr_poz, r.material, r.ilosc)
# 2 x 193.20 net: the value and the sale price as on the invoice, the purchase ones left out.
assert (r.wart_obl, r.cena_sp) == (i.wart_obl, i.cena_sp) and round(r.wart_obl, 2) == 386.40, (r.wart_obl, i.wart_obl)
assert (r.cena, r.il_analit) == (0, 0), (r.cena, r.il_analit)
kind = [k for k in rows('DOKUMENT') if k.dokument == 'Pa ']
assert len(kind) == 1 and kind[0].nr_dow_os == 1, [k.nr_dow_os for k in kind]
print('receipt', rec.nr_dowodu.strip(), 'of', inv.nr_dowodu.strip())
PY
echo "ok"
