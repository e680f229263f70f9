#!/usr/bin/env bash
# The customer register from the main menu on a demo data folder: a customer is added with Ins
# (short name, name, NIP; the form labels the house number beside the street), found again by its NIP in the NIP column and by its name in the name
# column (the panel under the list shows the current customer), and chosen with Enter, which
# closes the register. A second opening finds it by its short name typed in the first column.
# An outside reader (python3-dbf) then finds the record in KONTRAHE with the next code.
# Then the register in its packaging mode (from a menu of this test): the information key
# (Ctrl+F1) shows the new customer's information window, and F6 runs the packaging-balance
# report, whose summary window shows the balance row given to the customer beforehand; the
# report and the summary's printed statement are files of the working folder.
# Usage: customer_register_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that adds the packaging balance row.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
E2E_LEDGER_SKIP="prices: the fixture helper puts the packaging balance row at prices of its own (2.50, 4.00) for the summary's values"
e2e_setup "$@"

table="$(find "$cfg" -ipath '*/P0001/KONTRAHE.dbf' | head -n 1)"
[ -n "$table" ] || e2e_fail "no customer table"
highest() {
  /usr/bin/python3 - "$table" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
print(max(int(r.kontrahent) for r in t if not dbf.is_deleted(r) and r.przeds == '0001'))
t.close()
PY
}
before="$(highest)" || e2e_fail "python3-dbf cannot read $table"

NIP=1234563218
PANEL="Nazwa: Firma Testowa E2E"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_customer_register
wait_for "Kontrahenci wszyscy"

# Ins, the question (Yes preselected), the form.
keys IC
wait_for "Czy dodać nowego kontrahenta ?"
keys Enter
wait_for "F2-NIP/Banki/Status"
# The street leaves the house number its label.
street="$(screen_line "Ulica:")"
[[ $street == *"Nr:"* && $street == *"Lokal:"* ]] || e2e_fail "the house number has no label: $street"
type_text "E2ETEST"
keys Enter Enter Enter
type_text "Firma Testowa E2E"
keys Enter
type_text "$NIP"
keys C-w
wait_gone "F2-NIP/Banki/Status"
wait_for "Kontrahenci wszyscy"

# Found by NIP: the NIP column, the list's top, then the digits typed.
keys Right Right Right
keys C-PgUp
wait_gone "$PANEL"
type_text "$NIP"
wait_for "$PANEL"

# Found by name: the name column, the list's top, the search reset, the name typed.
keys Home Right
keys C-PgUp
wait_gone "$PANEL"
keys F10
type_text "Firma Testowa"
wait_for "$PANEL"

# Chosen: the register closes.
keys Enter
wait_gone "Kontrahenci wszyscy"

# Picked again by its short name (the "Kartoteki" submenu is still open).
pick_customer_register
wait_for "Kontrahenci wszyscy"
keys C-PgUp
wait_gone "$PANEL"
type_text "E2ET"
wait_for "$PANEL"
keys Enter
wait_gone "Kontrahenci wszyscy"

files_menu_left
quit_main_menu
e2e_expect_end 0

/usr/bin/python3 - "$table" "$before" "$NIP" <<'PY' || e2e_fail "the new customer is not in KONTRAHE as expected"
import sys, dbf
table, before, nip = sys.argv[1], int(sys.argv[2]), sys.argv[3]
t = dbf.Table(table, codepage='cp852')
t.open(dbf.READ_ONLY)
rows = [r for r in t if not dbf.is_deleted(r) and r.skrot.strip() == 'E2ETEST']
assert len(rows) == 1, rows
r = rows[0]
assert r.przeds == '0001' and int(r.kontrahent) == before + 1, (r.przeds, r.kontrahent)
assert r.kontrahent == str(before + 1).rjust(6), repr(r.kontrahent)
assert r.nazwa.strip() == 'Firma Testowa E2E' and r.nip.strip() == nip and r.wybrany
assert r.imp_status == 2
t.close()
PY

# ---- The packaging mode: the information window and the packaging balances ----------------
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
stock="$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)"
read -r pack_code pack_mag < <(/usr/bin/python3 - "$stock" <<'PY'
import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_ONLY)
cards = sorted((r.material.strip(), int(r.magazyn)) for r in t
               if not dbf.is_deleted(r) and r.filt == '11' and r.przeds == '0001'
               and r.zaklad == '1')
t.close()
print(*cards[0])
PY
) || e2e_fail "python3-dbf cannot read $stock"
"$fixture" "$cfg" 0001 1 packaging "$((before + 1))" "$pack_code" "$pack_mag" 12 2.5 4 ||
  e2e_fail "the packaging balance row was not added"

mkdir -p "$work/menu"
cat >"$work/menu/tk_rw.menu" <<'MENU'
"Salda opakowan"  SPF1_KONTR() .AND. F_SPKONTR( "", , , , , , , , , , , , , , , .T., .T. )
MENU
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_MENU_DIR="$work/menu"
wait_for "Salda opakowan"
keys Enter
wait_for "Kontrahenci wszyscy"
keys C-PgUp
type_text "E2ET"
wait_for "$PANEL"
# The information key: the customer's information window until a key is pressed.
keys C-F1
wait_for "Informacja o kontrahencie"
wait_for "Firma Testowa E2E"
keys Enter
wait_gone "Informacja o kontrahencie"
# F6: the report generator; F10 runs it to a file (the device menu's third entry).
keys F6
generator_shown
keys F10
wait_for "Plik"
keys Down Down Enter
type_text "opak.txt"
keys Enter
# The summary of the balances by packaging and warehouse.
wait_for "Podsumowanie salda opakowań dla kontrahentów"
wait_for "$pack_code"
wait_for "12.00000"
wait_for "30.00"
wait_for "48.00"
# F6 there prints the statement (the question's answer yes is preselected).
keys F6
wait_for "Chcesz wydrukować zestawienie opakowań ?"
keys Enter
wait_for "Plik"
keys Down Down Enter
type_text "suma.txt"
keys Enter
wait_for "Podsumowanie salda opakowań dla kontrahentów"
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys Enter; fi
wait_gone "Podsumowanie salda opakowań dla kontrahentów"
wait_for "Kontrahenci wszyscy"
keys Escape
wait_gone "Kontrahenci wszyscy"
wait_for "Salda opakowan"
quit_main_menu
e2e_expect_end 0

report="$(find "$rep" -iname 'opak.txt' | head -n 1)"
[ -n "$report" ] || e2e_fail "no report file"
summary="$(find "$rep" -iname 'suma.txt' | head -n 1)"
[ -n "$summary" ] || e2e_fail "no statement file"
grep -q "12.00000" "$summary" || e2e_fail "the statement does not hold the balance: $(cat "$summary")"
grep -q "$pack_code" "$summary" || e2e_fail "the statement does not name the packaging"
[ -z "$(find "$work/cwd" -iname '*o.dbf')" ] || e2e_fail "the summary work table was left behind"
echo "ok"
