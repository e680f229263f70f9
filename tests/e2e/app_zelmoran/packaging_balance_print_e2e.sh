#!/usr/bin/env bash
# A customer's packaging balance printed from the customer register opened for packaging
# balances, on a fresh demo folder with balances kept: AGRO15 holds 3 crates at one sale price
# and 2 at another (two balance rows put in place through the program's tables). In the
# register's balance pane F6 prints the balance to a report file: one line per sale price with
# the quantity and value held, the total and the places for signatures. Ctrl+F6 then runs the
# verification of the balances against the documents to a file.
# Usage: packaging_balance_print_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that puts the rows and the parameter in place.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
file="$(param_file 0001 1)"
"$fixture" "$cfg" 0001 1 param "$file" sp_kntopak .T. || e2e_fail "sp_kntopak not set"

# The customer AGRO15 and the first packaging card of warehouse 1.
read -r kontr crate < <("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
def rows(name):
    t = dbf.Table(sys.argv[1] + '/' + name + '.dbf', codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r)]
k = [r for r in rows('KONTRAHE') if r.skrot.strip() == 'AGRO15' and r.przeds == '0001']
cards = sorted(r.material.strip() for r in rows('STAN_MAG')
               if r.filt == '11' and r.grupa == 'o' and r.magazyn == 1
               and r.przeds == '0001' and r.zaklad == '1')
print(int(k[0].kontrahent), cards[0])
PY
) || e2e_fail "python3-dbf cannot read the demo folder"
[ -n "$crate" ] || e2e_fail "no packaging card in warehouse 1"
"$fixture" "$cfg" 0001 1 packaging "$kontr" "$crate" 1 -3 2.5 4 || e2e_fail "no balance row"
"$fixture" "$cfg" 0001 1 packaging "$kontr" "$crate" 1 -2 2.5 6 || e2e_fail "no balance row"

mkdir -p "$work/menu"
cat >"$work/menu/tk_rw.menu" <<'MENU'
"Salda opakowan"  SPF1_KONTR() .AND. KONTROPAKOW()
MENU
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_MENU_DIR="$work/menu"
wait_for "Salda opakowan"
keys Enter
wait_for "Kontrahenci wszyscy"
keys C-PgUp
type_text "AGRO15"
wait_for "Opakowanie    │ Mag │ Cena"
wait_for "$crate"
settled
# Into the pane, and F6 there prints the customer's balance.
keys Tab
wait_for "Tab/Ctrl+W/Esc-Górne okno,Ins-Nowe opakowanie"
keys F6
settled
if on_screen "Czy chcesz wydrukować saldo opakowań kontrahenta ?"; then keys Enter; fi
wait_for "Urządzenie wyjściowe"
choose_file_device "saldo.txt"
wait_for "Tab/Ctrl+W/Esc-Górne okno,Ins-Nowe opakowanie"
keys Tab
settled
# Ctrl+F6: the verification of the balances against the documents, run to a file.
keys C-F6
generator_shown
keys F10
# The period and the question first, then the output device.
wait_for "Podaj okres"
keys Enter
wait_for "Data dok."
keys Enter
wait_for "Wykonać weryfikację ?"
keys Enter
wait_for "Urządzenie wyjściowe"
choose_file_device "weryf.txt"
wait_for "Kontrahenci wszyscy"
settled
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "Salda opakowan"
quit_main_menu
e2e_expect_end 0

report="$(find "$rep" -iname 'saldo.txt' | head -n 1)"
[ -n "$report" ] || e2e_fail "no balance printout"
"$PY" - "$report" "$crate" <<'PY' || e2e_fail "the balance printout is not as held: $(iconv -f cp852 -t utf-8 "$report")"
import sys
text = open(sys.argv[1], 'rb').read().decode('cp852')
crate = sys.argv[2]
lines = text.splitlines()
assert any('Kontrahent: AGRO15' in l for l in lines), text
rows = [l for l in lines if crate in l]
# 3 held at 4.00 and 2 at 6.00: two lines, in key order of the sale price
assert len(rows) == 2, rows
assert '3' in rows[0] and '12.00' in rows[0], rows[0]
assert '2' in rows[1] and '12.00' in rows[1], rows[1]
assert any('Saldo rozliczenia opakowań: 24.00' in l for l in lines), text
assert any('Podpis wystawcy' in l for l in lines), text
print('ok')
PY
# (the file-name field offers the last printout's name, the typed name follows it)
verification="$(find "$rep" -iname '*weryf.txt' | head -n 1)"
[ -n "$verification" ] || e2e_fail "no verification report: $(ls "$rep")"
# Headed by its three title lines: the report, the enterprise and the branch.
"$PY" - "$verification" <<'PY' || e2e_fail "the verification report is not headed by its three title lines: $(iconv -f cp852 -t utf-8 "$verification")"
import sys
lines = [l.strip() for l in open(sys.argv[1], 'rb').read().decode('cp852').splitlines()]
at = lines.index('Weryfikacja rozliczenia opakowań z kontrahentami')
assert lines[at + 1].startswith('P: ') and len(lines[at + 1]) > 3, lines[at:at + 3]
assert lines[at + 2].startswith('Z: ') and len(lines[at + 2]) > 3, lines[at:at + 3]
PY
echo "ok"
