#!/usr/bin/env bash
# The scale on a sales line, on a fresh demo folder: the scale maker's program FISK\AXIS.EXE (the
# stand-in, standins/) put into the station's working folder makes the station one with a scale,
# so "Parametry systemowe" offers "Port wagi:", set there to COM2 (the reading taken as read).
# Ctrl+Q on the first line of a new invoice starts the program, which answers 1.250 kg, and the
# line's quantity becomes 1.25. An outside reader (python3-dbf) then finds the saved invoice's
# item with the quantity 1.25, and the stand-in was given the port 2 and a bare file name in FISK.
# Usage: scale_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work/cwd/FISK"
cp "$here/standins/AXIS.EXE" "$work/cwd/FISK/AXIS.EXE"
chmod +x "$work/cwd/FISK/AXIS.EXE"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
# The port from the menus: the third row of "Parametry systemowe", from "Brak" to COM2.
open_params_menu
run_params_entry 1
wait_for "Port wagi:"
on_screen "Port wagi: Brak" || e2e_fail "the scale port does not start at Brak"
keys Down Down
keys Space
wait_for "Port wagi: COM1"
keys Space
wait_for "Port wagi: COM2"
keys Down
on_screen "Nie przeliczać" || keys Space
wait_for "Nie przeliczać"
keys C-w
wait_gone "Port wagi:"
wait_for "═Parametry═"
keys Escape
wait_for "$MAIN_MENU"
new_invoice_to_discount_question
keys N
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"
settled
type_text "A000005"
keys Enter
wait_for "Naz. Zeszyt A5 5"
type_text "3"
sleep 0.4 # a digit typed in the item list waits for a scanner burst
keys Enter
keys Enter
wait_for "% bon."
keys Enter
settled

e2e_tmux send-keys -t "=$S:" -H 11 # Ctrl+Q as its byte
for ((i = 0; i < 100; i++)); do
  [ -s "$work/cwd/FISK/axis_runs.txt" ] && break
  sleep 0.1
done
[ -s "$work/cwd/FISK/axis_runs.txt" ] || { screen; ls -la "$work/cwd/FISK"; e2e_fail "the scale program was not started"; }
wait_for "241.50" # 1.25 x 193.20: the quantity column is panned out of sight
save_invoice
wait_for "FV 3/${E2E_NOW_MY}"
keys Escape
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

"$PY" - "$data" "$work/cwd/FISK" <<'PY' || e2e_fail "the weight is not the line's quantity"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, fisk = sys.argv[1], sys.argv[2]
runs = open(fisk + '/axis_runs.txt').read().splitlines()
assert len(runs) == 1 and runs[0].startswith('2|') and runs[0].endswith('c.axs'), runs
# The result file was read and removed.
assert not os.path.exists(fisk + '/' + runs[0].split('|')[1]), os.listdir(fisk)
heads = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
heads.open()
newest = max((r for r in heads if not dbf.is_deleted(r) and r.dokument.strip() == 'Fa'),
             key=lambda r: r.odnosnik)
items = dbf.Table(data + '/POZYCJE.dbf', codepage='cp852')
items.open()
got = [(r.material.strip(), r.ilosc) for r in items
       if not dbf.is_deleted(r) and r.odnosnik == newest.odnosnik and r.nr_poz.strip() == '1']
assert got == [('A000005', 1.25)], got
PY
echo "ok"
