#!/usr/bin/env bash
# An EDI delivery order made into an invoice: the importer's tables DELNAGL (with its memo file)
# and DELPOZ laid by an outside writer (python3-dbf) into the exchange folder DELORD1 of a
# fresh demo folder, one order of the demo customer AGRO15 for two goods items; then the
# module's entry ("Wprowadzanie", "Zamówienia", "Zlecenia dostawy EDI"), its orders browse,
# Enter on the order, and the invoice the sales editor fills from the order saved as it stands.
# An outside reader then finds the invoice in NAGLOWEK with the order's customer, its items in
# POZYCJE with the ordered quantities and discount, the invoice's reference in the order's
# odnosnik (realised), the lock file given back and the index files built.
# Usage: delivery_order_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"
exchange="$data/DELORD1"

# The importer's tables: the order ZL/2026/12/7 of the demo customer AGRO15 (its code as the
# payer's location id), two goods items, the second with a discount of 10 %.
"$PY" - "$data" "$exchange" <<'PY' || e2e_fail "the delivery order could not be laid"
import os, sys, datetime
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, exchange = sys.argv[1], sys.argv[2]
os.makedirs(exchange, exist_ok=True)
def table(name):
    for f in os.listdir(data):
        if f.upper() == name + '.DBF':
            return os.path.join(data, f)
k = dbf.Table(table('KONTRAHE'), codepage='cp852')
k.open()
code = [r.kontrahent.strip() for r in k if not dbf.is_deleted(r) and r.skrot.strip() == 'AGRO15'][0]
k.close()
n = dbf.Table(os.path.join(exchange, 'DELNAGL.dbf'),
              'hdo_onbr C(80); hdo_odate D; hdo_dldate D; hdo_dltime C(4); hdo_ipmt C(1); '
              'hdo_ipmd N(3,0); hdo_ibil C(1); hdo_san C(20); hdo_safn C(70); hdo_sat C(20); '
              'hdo_sai C(20); hdo_txt M; pay_sname C(35); pay_desc C(70); pay_pcode C(10); '
              'pay_city C(35); pay_str C(35); pay_no C(10); pay_tax C(20); pay_locid C(13); '
              'del_sname C(35); del_desc C(70); del_pcode C(10); del_city C(35); del_str C(35); '
              'del_no C(10); odnosnik C(6)', dbf_type='db3', codepage='cp852')
n.open(dbf.READ_WRITE)
n.append({'hdo_onbr': 'ZL/2026/12/7', 'hdo_odate': datetime.date(2026, 12, 1),
          'hdo_dldate': datetime.date(2026, 12, 4), 'hdo_dltime': '0930', 'hdo_ipmt': 'T',
          'hdo_ipmd': 14, 'hdo_ibil': 'I', 'hdo_san': 'Nowak', 'hdo_safn': 'Anna',
          'hdo_txt': 'Dostawa do magazynu przy rampie 2.', 'pay_sname': 'AGRO15',
          'pay_desc': 'Agro', 'pay_locid': code, 'del_sname': 'AGRO15', 'del_desc': 'Agro'})
n.close()
p = dbf.Table(os.path.join(exchange, 'DELPOZ.dbf'),
              'onbr C(80); nbr N(5,0); material C(13); ean C(14); desc C(70); sname C(35); '
              'sku C(20); qty N(13,3); uom C(5); dsct N(6,2); psuid C(20); txt C(254)',
              dbf_type='db3', codepage='cp852')
p.open(dbf.READ_WRITE)
p.append({'onbr': 'ZL/2026/12/7', 'nbr': 1, 'material': 'A000005', 'desc': 'Zeszyt',
          'sname': 'Zeszyt A5', 'qty': 2, 'uom': 'szt'})
p.append({'onbr': 'ZL/2026/12/7', 'nbr': 2, 'material': 'T000001', 'desc': 'Sok',
          'sname': 'Sok jablkowy', 'qty': 3, 'uom': 'szt', 'dsct': 10})
p.close()
PY
ls "$exchange" | grep -qi '^DELNAGL.dbt$' || e2e_fail "the outside writer left no memo file"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_customer_orders_menu
keys Home Down Down Down Down Down
keys Enter
wait_for "Generowanie zleceń DELORD z ECOD Distribution"
wait_for "Przegląd zleceń DELORD"
keys Down
keys Enter
wait_for "Przegląd i edycja zleceń dostawy"
wait_for "ZL/2026/12/7"
wait_for "Zeszyt A5"
keys Enter
for ((n = 0; n < 100; n++)); do
  e2e_look
  if [[ $shot == *"Czy wystawić dokument dla tego zlecenia ?"* ]]; then
    keys T
    sleep 0.3
  elif [[ $shot == *"Kontrahent: AGRO15"* ]]; then
    break
  fi
  sleep 0.1
done
wait_for "Kontrahent: AGRO15"
# The header as proposed, up to the item editor filled from the order.
to_items
wait_for "A000005"
wait_for "T000001"

# Saved from the end menu; the save's questions answered as for any invoice, until the orders
# browse is back.
to_save_choice
keys Enter
for ((n = 0; n < 600; n++)); do
  e2e_look
  [[ $shot == *"Przegląd i edycja zleceń dostawy"* ]] && [[ $shot == *"ZL/2026/12/7"* ]] &&
    ! [[ $shot == *"Struktura stawkowa"* ]] && break
  answered=""
  for entry in "${SAVE_ANSWERS[@]}"; do
    IFS='|' read -r text key gone <<<"$entry"
    if [[ $shot == *"$text"* ]]; then
      give_answer "$key"
      [ "$gone" = "!" ] && wait_gone "$text"
      answered=1
      break
    fi
  done
  [ -n "$answered" ] && continue
  if [[ $shot == *"Wydawanie reszty"* ]]; then
    keys C-w
    sleep 0.5
  fi
  [ -s "$work/rc.$S" ] && e2e_fail "the program ended while saving"
  sleep 0.1
done
wait_for "Przegląd i edycja zleceń dostawy"
keys Escape
for ((n = 0; n < 100; n++)); do
  e2e_look
  if [[ $shot == *"Czy kontynuować przegląd ?"* ]]; then
    keys N
  elif [[ $shot == *"Chcesz wyjść z opcji?"* ]]; then
    keys T
  elif [[ $shot == *"Generowanie zleceń DELORD"* ]]; then
    keys Escape
  elif [[ $shot == *"Usuwanie dokumentów"* ]]; then
    keys Escape # the submenus of "Wprowadzanie"
  elif [[ $shot == *"$MAIN_MENU"* ]]; then
    break
  fi
  sleep 0.3
done
leave_program
e2e_expect_end 0

"$PY" - "$data" "$exchange" <<'PY' || e2e_fail "the tables do not hold the invoice made from the order"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, exchange = sys.argv[1], sys.argv[2]
def path(folder, name):
    for f in os.listdir(folder):
        if f.upper() == name.upper():
            return os.path.join(folder, f)
    raise SystemExit('no ' + name + ' in ' + folder)
def rows(folder, name):
    t = dbf.Table(path(folder, name + '.dbf'), codepage='cp852')
    t.open()
    out = [r for r in t if not dbf.is_deleted(r)]
    return t, out
_, orders = rows(exchange, 'DELNAGL')
assert len(orders) == 1, len(orders)
ref = orders[0].odnosnik.strip()
assert ref, 'the order is not marked realised'
_, heads = rows(data, 'NAGLOWEK')
inv = [h for h in heads if h.odnosnik.strip() == ref]
assert len(inv) == 1, 'no invoice of the reference ' + ref
_, kh = rows(data, 'KONTRAHE')
code = [r.kontrahent for r in kh if r.skrot.strip() == 'AGRO15'][0]
assert inv[0].kontrahent.strip() == code.strip(), (inv[0].kontrahent, code)
assert inv[0].dokument.strip() == 'Fa', inv[0].dokument
_, items = rows(data, 'POZYCJE')
lines = sorted((i.material.strip(), float(i.ilosc), float(i.bon_proc))
               for i in items if i.odnosnik.strip() == ref and i.grupa.strip() != 'o')
assert lines == [('A000005', 2.0, 0.0), ('T000001', 3.0, 10.0)], lines
names = {f.upper() for f in os.listdir(exchange)}
assert 'DELORD.BLK' not in names, 'the lock file was not given back'
assert 'DELNAGL.CDX' in names and 'DELPOZ.CDX' in names, names
print('ok')
PY
