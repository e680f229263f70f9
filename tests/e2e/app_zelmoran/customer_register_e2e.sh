#!/usr/bin/env bash
# The customer register from the main menu on a demo data folder: a customer is added with Ins
# (short name, name, NIP), found again by its NIP in the NIP column and by its name in the name
# column (the panel under the list shows the current customer), and chosen with Enter, which
# closes the register. A second opening finds it by its short name typed in the first column.
# An outside reader (python3-dbf) then finds the record in KONTRAHE with the next code.
# Usage: customer_register_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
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
open_register() {
  wait_for "$MAIN_MENU"
  keys End Up Up
  keys Enter
  wait_for "═Kartoteki═"
  keys Home Down
  keys Enter
  wait_for "Kontrahenci wszyscy"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_register

# Ins, the question (Yes preselected), the form.
keys IC
wait_for "Czy dodać nowego kontrahenta ?"
keys Enter
wait_for "F2-NIP/Banki/Status"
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
wait_for "═Kartoteki═"
keys Home Down
keys Enter
wait_for "Kontrahenci wszyscy"
keys C-PgUp
wait_gone "$PANEL"
type_text "E2ET"
wait_for "$PANEL"
keys Enter
wait_gone "Kontrahenci wszyscy"

wait_for "═Kartoteki═"
keys Escape
wait_gone "═Kartoteki═"
wait_for "$MAIN_MENU"
keys Escape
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
echo "ok"
