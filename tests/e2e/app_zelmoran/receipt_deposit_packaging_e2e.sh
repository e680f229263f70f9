#!/usr/bin/env bash
# Deposit packaging linked to a goods item on a fiscal receipt, on a fresh demo folder with the
# packaging following the goods automatically (sp_opak_zw 2). The first packaging card of
# warehouse 1 is made a deposit packaging (a deposit material kind and its deposit-document
# mark, written with python3-dbf before the start) and linked to the drink T000001, 24 a crate,
# in the packaging window of the goods list; the branch's fiscal printer (the virtual one) gets
# its rates, its day begun and the goods their PLUs. On a receipt ("Paragon") a line of 24 x
# T000001 then:
# - with sp_kauc_par 2 asks "Kopiować opak. kaucyjne <crate> z magazynu: 1 na dokument?", yes
#   preselected: Enter takes the crate (the update's note "Zdjęta ilość w ostatniej operacji:
#   1.00000"), and for a second line N takes none;
# - with sp_kauc_par 3 asks nothing and takes no crate;
# - with sp_kauc_par 1 asks nothing and takes the crate.
# Each receipt is abandoned ("ANULOWANIE DANYCH"); the program ends cleanly after each run.
# Usage: receipt_deposit_packaging_e2e.sh <zelmoran> <brelstan> <app_memcheck> <e2e_fixture_rows>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
fixture="$4"

data="$cfg/P0001"
PY=/usr/bin/python3
file="$(param_file 0001 1)"
"$fixture" "$cfg" 0001 1 param "$file" sp_opak_zw 2 || e2e_fail "sp_opak_zw not set"

# The crate: the first packaging card of warehouse 1, made a deposit packaging.
crate="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_WRITE)
cards = sorted((r.material.strip(), i) for i, r in enumerate(t)
               if not dbf.is_deleted(r) and r.filt == '11' and r.grupa == 'o'
               and r.magazyn == 1 and r.przeds == '0001' and r.zaklad == '1')
code, i = cards[0]
with t[i] as r:
    r.kaucyjne = 'BUT'
    r.dok_kauc = True
t.close()
print(code)
PY
)"
[ -n "$crate" ] || e2e_fail "no packaging card in warehouse 1"
# The demo numbers packaging from 900000: the printer's PLU range takes them.
printf '[drukarka]\r\nmax_plu=999999\r\n' >"$data/FISKDRUK.INI"

question="Kopiować opak. kaucyjne $crate z magazynu: 1 na dokument?"
taken="Zdjęta ilość w ostatniej operacji: 1.00000"
# A line of 24 x T000001 up to the answer to its quantity: "ask" when the question is to come
# ($2 the key that answers it), "none" when it is not; $3 "taken" when the crate is to follow.
receipt_line() {
  local shot n
  type_text "T000001"
  keys Enter
  settled
  # a second line of the goods is a line of its own
  if on_screen "Czy dodać ilość do poprzedniej pozycji ?"; then
    keys N
    wait_gone "Czy dodać ilość do poprzedniej pozycji ?"
  fi
  wait_for "Naz. Sok"
  type_text "24"
  sleep 0.4 # a digit typed in the item list waits for a scanner burst
  keys Enter
  for ((n = 0; n < 50; n++)); do
    e2e_look
    [[ $shot == *"$question"* ]] || [[ $shot == *"$taken"* ]] || [[ $shot == *"270.43"* ]] && break
    sleep 0.1
  done
  settled
  e2e_look
  if [ "$1" = ask ]; then
    [[ $shot == *"$question"* ]] || e2e_fail "no question of the deposit packaging: $shot"
    keys $2
    wait_gone "$question"
  else
    [[ $shot == *"kaucyjne"* ]] && e2e_fail "a question of the deposit packaging: $shot"
  fi
  settled
  e2e_look
  if [ "$3" = taken ]; then
    [[ $shot == *"$taken"* ]] || e2e_fail "the crate did not follow the line: $shot"
    keys Enter
    wait_gone "$taken"
  else
    [[ $shot == *"Zdjęta ilość"* ]] && e2e_fail "a crate followed the line: $shot"
  fi
  keys Enter
  wait_for "% bon."
  keys Enter
  settled
}
# The receipt abandoned from its end menu, then the program left.
abandon_and_leave() {
  local i
  for ((i = 0; i < 3; i++)); do
    on_screen "ANULOWANIE DANYCH" && break
    keys Escape
    sleep 0.7
  done
  wait_for "ANULOWANIE DANYCH"
  keys End
  keys Enter
  wait_for "Konfiguracja urządzeń fiskalnych"
  keys Escape
  leave_program
  e2e_expect_end 0
}

# ---- The link, the printer, and the receipt with the question (sp_kauc_par 2) --------------
"$fixture" "$cfg" 0001 1 param "$file" sp_kauc_par 2 || e2e_fail "sp_kauc_par not set"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
link_goods_packaging T000001 "$crate" 24

add_printer_device "Kasa 1"
keys Escape
wait_gone "Zdefiniowane urządzenia"
keys Escape
# The fiscal rates: 23 % A, 8 % B, 5 % C, 0 % D, exempt G.
kind_fiscal_rates 1 DRUKARKA
begin_fiscal_day

receipt_header
# Yes is preselected: Enter takes the crate.
receipt_line ask Enter taken
keys Down
receipt_line ask N none
abandon_and_leave

# ---- sp_kauc_par 3: no question, no crate --------------------------------------------------
"$fixture" "$cfg" 0001 1 param "$file" sp_kauc_par 3 || e2e_fail "sp_kauc_par not set"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
receipt_header
receipt_line none - none
abandon_and_leave

# ---- sp_kauc_par 1: no question, the crate taken -------------------------------------------
"$fixture" "$cfg" 0001 1 param "$file" sp_kauc_par 1 || e2e_fail "sp_kauc_par not set"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
receipt_header
receipt_line none - taken
abandon_and_leave
echo "PASS"
