#!/usr/bin/env bash
# The sale date of an invoice made from two delivery notes of earlier days, on a fresh demo
# folder with the demo's setting that the sale date is only shown and follows the delivery date
# ("Po wystawieniu dokumentu, datę sprzedaży: Tylko wyświetlać"). The notes WZ 1 (2 x A000005)
# and WZ 2 (1 x A000007) for AGRO15 are dated two days and one day before today; the invoice of
# today takes both with F9. The invoice's delivery date becomes the later note's, and so must
# its sale date: an outside reader (python3-dbf) finds the header's delivery, sale and
# tax-obligation dates and the VAT register entry's sale and obligation dates all that day, its
# issue date today.
# Usage: notes_invoice_sale_date_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
# The notes' days and the invoice's must be of one month.
if [ "$(date +%m)" != "$(date -d '-2 days' +%m)" ]; then
  echo "the first two days of a month: the notes would fall into the month before"
  exit 77
fi
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
day1="$(date -d '-2 days' +%d.%m.%Y)"
day2="$(date -d '-1 days' +%d.%m.%Y)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
dated_delivery_note "$day1" A000005 2
wait_for "WZ 1/${E2E_NOW_MY}"
dated_delivery_note "$day2" A000007 1
wait_for "WZ 2/${E2E_NOW_MY}"
new_invoice_from_register
to_items
both_notes_onto_invoice
save_invoice
leave_register_after_save "FV 3/${E2E_NOW_MY}"

"$PY" - "$data" "$day2" <<'PY' || e2e_fail "the invoice's sale date is not its delivery date"
import datetime, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, day2 = sys.argv[1], datetime.datetime.strptime(sys.argv[2], '%d.%m.%Y').date()
NOW_MY = os.environ['E2E_NOW_MY']
def rows(name):
    t = dbf.Table(os.path.join(data, name + '.dbf'), codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]
inv = [h for h in rows('NAGLOWEK') if h.przeds == '0001' and h.nr_dowodu.strip() == 'FV 3/' + NOW_MY]
assert len(inv) == 1, len(inv)
inv = inv[0]
assert inv.wtorny == 1 and inv.czy_nic, (inv.wtorny, inv.czy_nic)
got = (inv.data_dok, inv.data_dost, inv.data_wpl, inv.data_obow)
assert got == (datetime.date.today(), day2, day2, day2), got
vat = [v for v in rows('VAT') if v.przeds == '0001' and v.odnosnik == inv.odnosnik]
assert len(vat) == 1, len(vat)
got = (vat[0].data_wyst, vat[0].data_wp_sp, vat[0].data_obow)
assert got == (datetime.date.today(), day2, day2), got
print('sale date', day2)
PY
echo "ok"
