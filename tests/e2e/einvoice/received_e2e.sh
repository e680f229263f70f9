#!/usr/bin/env bash
# Received e-invoices end to end: three FA(3) files written by hand from the schema (two
# purchases and a sale, tests/tax/ksef/received) are laid in the import folder of a fresh demo
# folder; the import parameters are saved and the review reads them into the register; the
# first purchase is copied into a goods receipt through the warehouse editor, its lines given
# goods (one by its barcode, one chosen in the goods picker); after the save an outside reader
# (python3-dbf) finds the register row copied, the receipt carrying the KSeF number and the
# supplier's invoice number, and the stock higher by the quantities received.
# Usage: received_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
unset ZEL_E2E_DEMO  # a fresh folder of our own
source "$(dirname "$0")/../app_zelmoran/e2e_lib.sh"
source "$(dirname "$0")/einvoice_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
received="$(cd "$(dirname "$0")/../../tax/ksef/received" && pwd)"
k1="7740001454-20260304-0A0B0C0D0E0F-02"

stock_of() {
  "$PY" - "$data" "$1" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
print(sum(r.ilosc for r in t if not dbf.is_deleted(r) and r.material.strip() == sys.argv[2]
          and r.magazyn == 1 and r.filt.strip() == '11'))
PY
}

# The files, with the enterprise's NIP put in.
"$PY" - "$data" "$received" "$k1" <<'PY'
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, src, k1 = sys.argv[1:4]
p = dbf.Table(os.path.join(data, '..', 'PRZEDS.dbf'), codepage='cp852')
p.open()
nip = ''.join(c for c in [r for r in p if r.przeds == '0001'][0].nip if c.isdigit())
p.close()
# The first line's barcode is that of T000001's card (the demo gives every card one).
s = dbf.Table(os.path.join(data, 'STAN_MAG.dbf'), codepage='cp852')
s.open()
gtin = [r for r in s if not dbf.is_deleted(r) and r.material.strip() == 'T000001'
        and r.filt.strip() == '11'][0].kodpaskowy.strip()
s.close()
assert gtin
imp = os.path.join(data, 'KSEF_XML', 'Import')
os.makedirs(imp, exist_ok=True)
for src_name, name in (('purchase2.xml', k1), ('purchase1.xml', '5260250274-20260304-0102030405AB-01'),
                       ('sale3.xml', '1111111111-20260304-000000000000-03')):
    text = open(os.path.join(src, src_name), encoding='utf-8').read()
    text = text.replace('@BUYER@', nip).replace('@SELLER@', nip).replace('5900000000017', gtin)
    open(os.path.join(imp, name + '.xml'), 'w', encoding='utf-8').write(text)
PY

before_t="$(stock_of T000001)"
before_a="$(stock_of A000005)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
read_received 3
wait_for "FA/77/2025"
keys Home
copy_to_lines
wait_for "Pozycje dokumentu KSeF FA/77/2025"
wait_for "Kawa ziarnista 500 g"
# Line 1 has its goods by barcode; line 2 gets an existing goods item from the picker.
keys Down
sleep 0.3
keys Enter
wait_for "Wybierz sposób przypisania przedmiotu obrotu:"
keys I
wait_for "Lista przedmiotów obrotu"
type_text "A000005"
wait_for "Skrót: A000005"
keys Enter
wait_for "Chcesz przypisać wybrany towar do pozycji?"
keys T
wait_for "Pozycje dokumentu KSeF FA/77/2025"
sleep 1
keys C-w
wait_for "Przepisać pozycje do tworzonego dokumentu?"
keys T
wait_gone "Pozycje dokumentu KSeF"
wait_for "Ins-Dodaj,Enter-Edycja pozycji"
# The scanner's note over the copied lines closed with Enter.
wait_past_notes 20 "A000005" "czytnika kodów kreskowych !"
sleep 0.5
keys C-w
finish_receipt_save
keys Escape
register_left_to "Usunąć przesłane dokumenty z bazy?"
keys N
leave_import_options
back_to_main_menu
leave_program
e2e_expect_end 0

"$PY" - "$data" "$k1" "$before_t" "$(stock_of T000001)" "$before_a" "$(stock_of A000005)" <<'PY' ||
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, k1 = sys.argv[1:3]
def table(name):
    t = dbf.Table(data + '/' + name + '.dbf', codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]
rows = table('KSEF_IMP')
assert len(rows) == 3, len(rows)
r = [x for x in rows if x.nr_ksef.strip() == k1][0]
assert r.status == 1 and r.modul == 'S', (r.status, r.modul)
assert all(not x.status for x in rows if x.nr_ksef.strip() != k1)
heads = [h for h in table('NAGLOWEK') if h.nr_ksef.strip() == k1]
assert len(heads) == 1, len(heads)
h = heads[0]
assert h.nr_obcego.strip() == 'FA/77/2025', h.nr_obcego
assert h.plik_ksef.strip() == k1 + '.xml', h.plik_ksef
items = sorted((i for i in table('POZYCJE') if i.odnosnik == h.odnosnik), key=lambda i: i.nr_poz)
got = [(i.material.strip(), i.ilosc, round(i.cena, 2)) for i in items]
assert got == [('T000001', 4, 4.25), ('A000005', 2, 12.50)], got
assert round(float(sys.argv[4]) - float(sys.argv[3]), 5) == 4, sys.argv[3:5]
assert round(float(sys.argv[6]) - float(sys.argv[5]), 5) == 2, sys.argv[5:7]
PY
  e2e_fail "the tables do not hold the received purchase"
echo "ok"
