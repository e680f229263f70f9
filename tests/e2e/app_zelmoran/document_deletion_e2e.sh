#!/usr/bin/env bash
# A demo invoice deleted from the menu on a fresh demo folder ("Wprowadzanie", "Usuwanie
# dokumentów"): the generator's range narrowed to that one invoice (F4), the run started (F10)
# with its report on the screen, the deletion with stock update chosen. An outside reader
# (python3-dbf) then finds the invoice's header and items gone, the stock of its goods on the
# card and on the lots back to what it was before the invoice was issued, the other documents
# untouched, and no journal or deletion record left in the folder.
# Usage: document_deletion_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# The invoice to delete: the last demo "Fa " without a correction. Prints its reference, its
# number of live headers and its generator key (kind, date, number; the rest of the line).
read -r odn headers key < <("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
live = [r for r in t if not dbf.is_deleted(r)]
corrected = {r.nr_obcego.strip() for r in live}
fa = [r for r in live if r.dokument == 'Fa ' and r.odnosnik.strip() not in corrected]
r = fa[-1]
print(r.odnosnik.strip(), len(live), r.dokument + r.data_dok.strftime('%Y%m%d') + r.nr_dowodu.strip())
PY
)
[ -n "$odn" ] || e2e_fail "no demo invoice to delete"

# What each item took: the stock before the invoice is the stock now plus its items.
before="$("$PY" - "$data" "$odn" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
p = dbf.Table(sys.argv[1] + '/POZYCJE.dbf', codepage='cp852')
p.open()
items = [r for r in p if not dbf.is_deleted(r) and r.odnosnik.strip() == sys.argv[2]]
s = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
s.open()
for g in sorted({r.material.strip() for r in items}):
    rows = []
    for r in s:
        if dbf.is_deleted(r) or r.material.strip() != g or r.magazyn != 1:
            continue
        q = r.ilosc
        for i in items:
            if i.material.strip() != g:
                continue
            if r.filt == '11':
                q += i.il_analit
            elif round(r.cena, 2) == round(i.cena, 2):
                q += i.il_analit
        rows.append((r.filt, str(r.data_fifo), round(r.cena, 2), round(q, 3)))
    print(g, sorted(rows))
PY
)"
[ -n "$before" ] || e2e_fail "the invoice $odn has no goods items"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home Down Down
keys Enter
wait_for "Usuwanie dokumentów"
keys Home Down Down Down Down
keys Enter
wait_for "Porządek: Symbolu dokumentu, daty i numeru" 30

# The range: from and to the invoice's key.
keys F4
wait_for "Od:"
type_text "$key"
keys Enter
wait_for "Do:"
type_text "$key"
keys Enter
settled
keys F10
wait_for "Urządzenie wyjściowe"
keys Down
keys Enter
wait_for "Sposób kasowania dokumentów:"
keys Z
wait_for "Wyświetlać w trakcie kasowania komunikaty o błędach?"
keys n
wait_for "Liczba dokumentów skasowanych    :      1" 60
wait_for "skasowany"
keys Escape
wait_gone "Liczba dokumentów skasowanych"
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
wait_for "Usuwanie dokumentów"
keys Escape

"$PY" - "$data" "$odn" "$headers" <<'PY' || e2e_fail "the invoice's header or items remain"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
n = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
live = [r for r in n if not dbf.is_deleted(r)]
assert all(r.odnosnik.strip() != sys.argv[2] for r in live), 'header still there'
assert len(live) == int(sys.argv[3]) - 1, (len(live), sys.argv[3])
p = dbf.Table(sys.argv[1] + '/POZYCJE.dbf', codepage='cp852')
p.open()
assert all(dbf.is_deleted(r) or r.odnosnik.strip() != sys.argv[2] for r in p), 'items remain'
PY
# The stock of the same goods now.
after="$("$PY" - "$data" "$before" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
goods = [l.split(' ', 1)[0] for l in sys.argv[2].splitlines()]
s = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
s.open()
for g in goods:
    rows = [(r.filt, str(r.data_fifo), round(r.cena, 2), round(r.ilosc, 3)) for r in s
            if not dbf.is_deleted(r) and r.material.strip() == g and r.magazyn == 1]
    print(g, sorted(rows))
PY
)"
[ "$after" = "$before" ] || e2e_fail "the stock is not back: before
$before
after
$after"
if ls "$data" | grep -qiE '^(TRANNAGL|TRANPOZ|TRANMAG)\.dbf$|^KASDOK'; then
  e2e_fail "a journal or a deletion record was left: $(ls "$data" | grep -iE 'TRAN|KASDOK')"
fi

# A document passed to the VAT register: the demo invoice left, given an entry there. The marking list (F6) shows its number among the columns; the run keeps it,
# and its report says what to do to delete it.
read -r odn2 key2 < <("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
fa = [r for r in t if not dbf.is_deleted(r) and r.dokument == 'Fa ']
r = fa[0]
print(r.odnosnik.strip(), r.dokument + r.data_dok.strftime('%Y%m%d') + r.nr_dowodu.strip())
PY
)
[ -n "$odn2" ] || e2e_fail "no second demo invoice"
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
"$fixture" "$cfg" 0001 1 vat "$odn2" || e2e_fail "the VAT entry was not written"
number2="${key2:11}"
wait_for "$MAIN_MENU"
keys Home Down Down
keys Enter
wait_for "Usuwanie dokumentów"
keys Home Down Down Down Down
keys Enter
wait_for "Porządek: Symbolu dokumentu, daty i numeru" 30
keys F6
wait_for "Nr dokumentu"
wait_for "$number2"
keys Escape
wait_gone "Nr dokumentu"
keys F4
wait_for "Od:"
type_text "$key2"
keys Enter
wait_for "Do:"
type_text "$key2"
keys Enter
settled
keys F10
wait_for "Urządzenie wyjściowe"
keys Down
keys Enter
wait_for "Sposób kasowania dokumentów:"
see_warning="$(screen)"
[[ $see_warning == *"usuń najpierw ich zapisy z rejestru VAT"* ]] ||
  e2e_fail "the start does not say what to do with documents in the VAT register: $see_warning"
keys Z
wait_for "Wyświetlać w trakcie kasowania komunikaty o błędach?"
keys n
wait_for "Liczba dokumentów skasowanych    :      0" 60
wait_for "nieskasowany - przesłany do VAT"
wait_for "usuń najpierw ich zapisy z rejestru VAT w module VAT"
keys Escape
wait_gone "Liczba dokumentów skasowanych"
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
wait_for "Usuwanie dokumentów"
keys Escape
"$PY" - "$data" "$odn2" <<'PY' || e2e_fail "the document in the VAT register was deleted"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
n = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
assert any(not dbf.is_deleted(r) and r.odnosnik.strip() == sys.argv[2] for r in n)
PY

keys Escape
settled
echo "document deletion: OK"
