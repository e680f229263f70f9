#!/usr/bin/env bash
# The short turnover statement ("Zestawienie obrotów", "Wszystkie") over an invoice made from
# two delivery notes, on a fresh demo folder: the notes WZ 1 and WZ 2 for AGRO15, dated two
# days and one day before today, and today's invoice taking both (F9) are saved through the
# sales editor; four statements are printed to files with day sums. The invoice moved no
# stock, its notes did:
# - the working month, every kind: the notes are listed too, so the invoice is listed with its
#   running number marked "*" and neither its day box nor the final box adds its value again;
# - today alone, every kind: the notes are before the period, so the invoice counts whole and
#   is not marked;
# - the working month, the invoice's kind Fa alone: the notes' kind is not printed, so the
#   invoice counts whole and is not marked;
# - yesterday to today, every kind: WZ 2 is listed, WZ 1 is not, so the invoice is marked and
#   its sums take what WZ 1 holds.
# In each the sale is counted once. An outside reader (python3-dbf) sums the headers listed of
# each kind and day and finds those sums in the boxes.
# Usage: notes_invoice_turnover_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
# The notes' days and the invoice's must be of one month.
if [ "$(date +%m)" != "$(date -d '-2 days' +%m)" ]; then
  echo "the first two days of a month: the notes would fall into the month before"
  exit 77
fi
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
day1="$(date -d '-2 days' +%d.%m.%Y)"
yesterday="$(date -d '-1 days' +%d.%m.%Y)"
today="$(date +%d.%m.%Y)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
dated_delivery_note "$day1" A000005 2
wait_for "WZ 1/${E2E_NOW_MY}"
dated_delivery_note "$yesterday" A000007 1
wait_for "WZ 2/${E2E_NOW_MY}"
new_invoice_from_register
to_items
both_notes_onto_invoice
save_invoice
wait_for "FV 3/${E2E_NOW_MY}"
keys Escape
settled
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
wait_for "Przegląd i edycja dokumentów" # the submenu "Wprowadzanie" shown again
keys Escape
wait_gone "Przegląd i edycja dokumentów"

short_statement "OBROTWZ.TXT" month
short_statement "OBROTDZ.TXT" "$today"
short_statement "OBROTFA.TXT" month Fa
short_statement "OBROTOD.TXT" "$yesterday-$today"
leave_program
e2e_expect_end 0

check() {
  "$PY" - "$data" "$rep/$1" "$REPORTS_PY_DIR" "$2" "$3" <<'PY' || e2e_fail "$1: the sale is not counted once: $(head -c 4000 "$rep/$1")"
import datetime, os, re, sys
sys.path.insert(0, sys.argv[3])
from reports_sums import statement_boxes, table
data, report, period, kind = sys.argv[1], sys.argv[2], sys.argv[4], sys.argv[5]
NOW_MY = os.environ['E2E_NOW_MY']
text = open(report, 'rb').read().decode('cp852', 'replace')
kinds = {r.dokument: r.oper_kier.strip() for r in table(data, 'DOKUMENT')
         if r.przeds == '0001' and r.zaklad == '1'}
heads = [h for h in table(data, 'NAGLOWEK') if h.przeds == '0001' and h.zaklad == '1'
         and h.data_dok is not None]
inv = [h for h in heads if h.nr_dowodu.strip() == 'FV 3/' + NOW_MY]
notes = [h for h in heads if h.nr_dowodu.strip() in ('WZ 1/' + NOW_MY, 'WZ 2/' + NOW_MY)]
assert len(inv) == 1 and len(notes) == 2, (len(inv), len(notes))
inv = inv[0]
assert inv.wtorny == 1 and inv.czy_nic, (inv.wtorny, inv.czy_nic)
assert all(n.data_dok < inv.data_dok for n in notes), (inv.data_dok, [n.data_dok for n in notes])
# The invoice holds what its notes moved: 654.94 gross as the editor showed it.
assert abs(inv.wartosc - sum(n.wartosc for n in notes)) < 0.005, (inv.wartosc, notes)
assert abs(inv.wartosc + inv.kw_podatku - 654.94) < 0.005, (inv.wartosc, inv.kw_podatku)
def listed(h):
    if period == 'month':
        if h.data_dok.strftime('%m.%Y') != inv.data_dok.strftime('%m.%Y'):
            return False
    elif '-' in period:
        od, do = (datetime.datetime.strptime(p, '%d.%m.%Y').date() for p in period.split('-'))
        if not od <= h.data_dok <= do:
            return False
    elif h.data_dok.strftime('%d.%m.%Y') != period:
        return False
    if kind and h.dokument.strip() != kind:
        return False
    return not (not h.aktualny and (h.wtorny or 0) == 3 and (h.status or 0) >= 1)
notes_listed = [n for n in notes if listed(n)]
assert listed(inv)
# By hand: none of the notes listed, the invoice adds its whole value; some listed, it adds
# what the notes left out hold (nothing with both listed).
marked_wanted = bool(notes_listed)
absent = [n for n in notes if n not in notes_listed]
boxes, final = statement_boxes(text)
want = {}
for h in heads:
    if not listed(h):
        continue
    key = (h.dokument.strip(), h.data_dok.strftime('%d.%m.%Y'))
    w = want.setdefault(key, [0, 0, 0])
    sign = 1 if kinds.get(h.dokument) in ('z', 'i') else -1
    if h is inv and marked_wanted:
        net = round(sum(round(n.wartosc, 2) for n in absent) * sign, 2)
        vat = round(sum(round(n.kw_podatku, 2) for n in absent) * sign, 2)
    else:
        net, vat = round(h.wartosc * sign, 2), round(h.kw_podatku * sign, 2)
    w[0] += net; w[1] += net + vat; w[2] += vat
assert set(want) == set(boxes), (sorted(want), sorted(boxes))
for key, sums in want.items():
    for a, b in zip(sums, boxes[key]):
        assert abs(a - b) < 0.005, (key, sums, boxes[key])
assert final
for i in range(3):
    assert abs(final[i] - sum(w[i] for w in want.values())) < 0.005, (final, want)
# The invoice's row is marked "*" where some of its notes are listed, and the mark's note with it.
inv_day = inv.data_dok.strftime('%d.%m.%Y')
rows = [l for l in text.splitlines() if 'Fa ' in l and 'RAZEM' not in l and inv_day in l]
marked = [l for l in rows if re.match(r'\W\s*\d+\*', l)]
assert len(marked) == (1 if marked_wanted else 0), rows
assert ('dokument wtórny bez ruchu magazynowego' in text) == marked_wanted, 'the mark\'s note'
print(report, 'checked', len(boxes), 'day sums')
PY
}
check OBROTWZ.TXT month ""
check OBROTDZ.TXT "$today" ""
check OBROTFA.TXT month Fa
check OBROTOD.TXT "$yesterday-$today" ""
echo "ok"
