#!/usr/bin/env bash
# Leaving the list "Wykaz towarów do zmiany stawki VAT" of a VAT-rate change run from the main
# menu ("Kartoteki", "Zmiana stawek VAT w magazynach") on the demo data folder. The goods of the
# type "Materiał" in warehouse 2 (a few cards at 23%, net prices) go to 8% with the net prices
# recomputed ("NETTO": the gross prices kept). In the list: Esc before the change asks whether to
# leave anyway (the change not written) with No preselected, Esc in the question and Enter on
# its preselected No both stay; F2 writes the change, its print offer declined; Esc, Ctrl+W and
# Ctrl+End then ask again (the report not printed), Esc and Enter stay, and Esc with T leaves
# for the menu. An outside reader (python3-dbf) then finds exactly the chosen cards at the rate T
# with the net prices that keep their gross prices at 8%, their lots and every other record of
# both enterprises' STAN_MAG as they were.
# Usage: vat_rate_change_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

LIST="Wykaz towarów do zmiany stawki VAT"
LIST_HELP="F6-Wydruk,F2-Zmiana stawki VAT w magazynie,Esc/Ctrl_W-Koniec przeglądania"
QUESTION="Czy mimo to chcesz opuścić przegląd ?"
NOT_WRITTEN="Zmiana stawki VAT nie została zapisana w magazynach"
NOT_PRINTED="Raport zmiany stawki VAT nie został jeszcze wydrukowany"

data="$(dirname "$(dirname "$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)")")"
[ -d "$data/P0001" ] || e2e_fail "no data folder of 0001"
# The VAT share of a gross amount is exact or rounded to 2 decimals by this setting.
exact="$("$memcheck" "$(param_file 0001 1)" sp_stawki)" || e2e_fail "no sp_stawki"

# Every live record of both enterprises' STAN_MAG, all its fields, one JSON object a line.
snapshot() {
  outside_reader "$data" <<'PY'
import glob, json, os, sys, dbf
for folder in ('P0001', 'P0002'):
    path = [p for p in glob.glob(os.path.join(sys.argv[1], folder, '*'))
            if os.path.basename(p).lower() == 'stan_mag.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    for i, r in enumerate(t):
        if dbf.is_deleted(r):
            continue
        row = {'table': folder, 'rec': i}
        for name in t.field_names:
            v = r[name]
            row[name] = v.strip() if isinstance(v, str) else str(v)
        print(json.dumps(row, sort_keys=True))
    t.close()
PY
}
snapshot >"$work/before.txt"

# In the list, Esc (or the key given) brings the question with its line; the question is left
# with the key given (Escape or Enter), and the list is still there, its key help back.
ask_and_stay() {
  local key="$1" line="$2" answer="$3"
  keys "$key"
  wait_for "$QUESTION"
  wait_for "$line"
  settled
  keys "$answer"
  wait_gone "$QUESTION"
  settled
  on_screen "$LIST" || e2e_fail "$key and $answer in the question left the list"
  on_screen "$LIST_HELP" || e2e_fail "the list's key help is gone after $key and $answer"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home
for _ in 1 2 3 4 5 6 7 8; do keys Down; done # Kartoteki
keys Enter
wait_for "Zmiana stawek VAT w magazynach"
for _ in 1 2 3 4 5 6 7 8; do keys Down; done
keys Enter
generator_shown 30
settled

# The conditions: warehouse (row 3 of the columns) equal to 2, the type (row 7) "Materiał".
keys Down Down
keys Enter
wait_for "jeden z (lista po przecinkach)"
keys Home Enter
wait_for "Wartość:"
settled
type_text "2"
keys Enter
wait_gone "Wartość:"
settled
for _ in 1 2 3 4; do keys Down; done
keys Enter
wait_for "Towar h."
keys Home Enter
wait_for "= m"
settled

vat_change_to_8_netto

wait_for "$LIST" 60
wait_for "$LIST_HELP"
wait_for "cena NETTO"
settled
# The first card's first price: purchase 118.42, net 200.72 now, 228.60 at 8% (worked out below).
[[ "$(screen_line "118.42")" =~ "C.1".*"118.42".*"200.72".*"228.60" ]] ||
  e2e_fail "the list does not show M000012's first price going from 200.72 to 228.60"
# Before the change: the question names the change not written; Esc and Enter both stay.
ask_and_stay Escape "$NOT_WRITTEN" Escape
ask_and_stay Escape "$NOT_WRITTEN" Enter

keys F2
for ((i = 0; i < 100; i++)); do
  if on_screen "Chcesz dokonać zmiany stawki VAT towarów ?"; then keys T; break; fi
  if on_screen "Sposób działania"; then keys Home Enter; break; fi
  sleep 0.05
done
wait_for "Wydrukować raport zmiany stawki VAT?" 60
wait_for "Zmiana stawki VAT została zapisana w magazynie"
keys n
wait_gone "Wydrukować raport zmiany stawki VAT?"
wait_for "$LIST"
settled

# After the change, the report not printed: Esc, Ctrl+W and Ctrl+End ask, the question's
# Esc and its preselected No stay; a second F2 writes nothing again.
ask_and_stay Escape "$NOT_PRINTED" Escape
ask_and_stay Escape "$NOT_PRINTED" Enter
ask_and_stay C-w "$NOT_PRINTED" Escape
ask_and_stay C-End "$NOT_PRINTED" Enter
keys F2
wait_for "Zmiana stawki VAT w magazynie była już wykonana !"
keys Enter
wait_gone "Zmiana stawki VAT w magazynie była już wykonana !"
settled

# Esc and T: the list is left.
keys Escape
wait_for "$QUESTION"
wait_for "$NOT_PRINTED"
settled
keys T
wait_gone "$LIST"
# The generator's screen comes back after the run: Esc leaves it for the menu.
leave_generator
generator_gone
wait_for "Zerowanie ilości zdjętych" # back in the submenu
keys Escape
wait_gone "Zerowanie ilości zdjętych"
leave_program
e2e_expect_end 0

snapshot >"$work/after.txt"
outside_reader "$work/before.txt" "$work/after.txt" "$exact" <<'PY' || e2e_fail "the rates or prices are wrong"
import json, sys
from decimal import Decimal, ROUND_HALF_UP
def rows(path):
    out = {}
    for line in open(path):
        r = json.loads(line)
        out[(r['table'], r['rec'])] = r
    return out
before, after = rows(sys.argv[1]), rows(sys.argv[2])
exact = sys.argv[3] == '.T.'
assert before.keys() == after.keys(), 'records came or went'
def r2(x):
    return x.quantize(Decimal('0.01'), rounding=ROUND_HALF_UP)
# The VAT share of a gross amount at 8%, in percent: 8 * 100 / 108, or that rounded to 2 places.
share = Decimal(800) / Decimal(108)
if not exact:
    share = r2(share)
prices = ('cena1', 'cena2', 'cena3')
chosen = []
for key, b in before.items():
    a = after[key]
    if (b['table'], b['przeds'], b['zaklad'], b['filt'], b['grupa'], b['magazyn']) == \
            ('P0001', '0001', '1', '11', 'm', '2'):
        assert b['vat_symbol'] == 'S' and b['czy_brut'] == 'False', ('not a net card at 23%', b)
        assert a['vat_symbol'] == 'T', ('the rate was not changed', b, a)
        for p in prices:
            old = Decimal(b[p])
            # The gross price at the old rate is kept, the net price is what that gross holds
            # less its VAT share at the new rate.
            gross = old + r2(old * Decimal(23) / 100)
            want = gross - r2(gross * share / 100)
            assert Decimal(a[p]) == want, (b['material'], p, old, gross, a[p], want)
        # A changed card carries the change marks the suite's other modules read.
        assert a['imp_status'] == '1' and a['stat_kwar'] == '', ('the card is not marked', a)
        marks = prices + ('vat_symbol', 'imp_status', 'stat_kwar')
        rest = {k: v for k, v in a.items() if k not in marks}
        assert rest == {k: v for k, v in b.items() if k not in marks}, \
            ('another field of a chosen card changed', b, a)
        chosen.append(b['material'])
    else:
        # Lots of the chosen cards included: nothing but the cards is written.
        assert a == b, ('a record not chosen changed', b, a)
want = sorted(['M000012', 'M000036', 'M000040', 'M000092', 'M000116', 'M000136', 'M000140',
               'M000184'])
assert sorted(chosen) == want, ('the chosen cards', sorted(chosen), want)
# One card worked out by hand: M000012's 200.72 at 23% is 200.72 + 46.17 = 246.89 gross, which
# holds 18.29 of VAT at 8% (with the share 7.41 as with 7.4074...): 228.60 net.
m12 = [a for a in after.values() if a['table'] == 'P0001' and a['filt'] == '11' and
       a['material'] == 'M000012'][0]
assert m12['cena1'] == '228.6', m12['cena1']
print('changed', len(chosen))
PY
echo ok
