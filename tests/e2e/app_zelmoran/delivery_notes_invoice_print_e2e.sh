#!/usr/bin/env bash
# An invoice made from two delivery notes and printed with its primary documents, on a fresh
# demo folder. The demo's invoice form gets a line "#fp" indented by four blanks before its
# signature. Two delivery notes (kind "Wz") for AGRO15 are saved from the document register
# (2 x A000005, 1 x A000007); a new invoice for AGRO15 takes both with F9 (the kind Wz, the last
# week, both marked with Ins) and is saved with its printout to a file. An outside reader
# (python3-dbf) then finds the invoice a secondary document whose description lists both notes,
# and the printout lists them in place of the "#fp" line, one a line: the outer frame, the four
# blanks of the line's indent, the kind, the number in its 50 places and the date, blanks up to
# the format's width of 80 and the frame again, like every other line of the framed form; the
# marker line itself then goes on as an ordinary line of the form, which prints as a blank one.
# Usage: delivery_notes_invoice_print_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
invoice_form_lines "Dokumenty:" "    #fp"

# The printout's device: a file named $print_file.
print_to_file() {
  keys Down Down Enter
  wait_for "Nazwa pliku:"
  type_text "$print_file"
  keys Enter
  wait_gone "Nazwa pliku:"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_document_register
invoice_from_two_delivery_notes
# "ZAPISANIE I EMISJA", the printout to a file.
keys Escape
wait_for "ZAPISANIE I EMISJA"
keys Home
keys Enter
print_file="fp.txt"
SAVE_ANSWERS=("Urządzenie wyjściowe|@print_to_file" "Liczba egzemplarzy:|Enter"
  "Data zapłaty:|Enter" "${SAVE_ANSWERS[@]}")
finish_save
wait_for "FV 3/${E2E_NOW_MY}"
keys Escape
settled
if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

[ -s "$rep/fp.txt" ] || e2e_fail "no printout in $rep"
"$PY" - "$data" "$rep/fp.txt" <<'PY' || e2e_fail "the invoice or its printout does not list the notes"
import sys
import os
NOW_MY, PREV_MY = os.environ['E2E_NOW_MY'], os.environ['E2E_PREV_MY']
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
n = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
inv = [r for r in n if not dbf.is_deleted(r) and r.dokument == 'Fa ' and
       r.nr_dowodu.strip() == 'FV 3/' + NOW_MY]
assert len(inv) == 1, len(inv)
wz = {r.nr_dowodu.strip(): r.data_dok.strftime('%d.%m.%Y') for r in n
      if not dbf.is_deleted(r) and r.dokument == 'Wz '}
assert sorted(wz) == ['WZ 1/' + NOW_MY, 'WZ 2/' + NOW_MY], wz
entries = ['Wz  ' + nr.ljust(50) + ' ' + wz[nr] for nr in ('WZ 1/' + NOW_MY, 'WZ 2/' + NOW_MY)]
assert inv[0].wtorny == 1, inv[0].wtorny
assert inv[0].opis == ''.join(e + '\r\n' for e in entries), repr(inv[0].opis)
lines = open(sys.argv[2], 'rb').read().decode('cp852').split('\r\n')
at = [i for i, l in enumerate(lines) if 'Dokumenty:' in l]
assert len(at) == 1, at
# 1 frame + 4 indent + 65 of the entry + (80 - 5 - 1 - 65 = 9) blanks + 1 frame.
want = ['│    ' + e + ' ' * 9 + '│' for e in entries]
got = lines[at[0] + 1:at[0] + 3]
assert got == want, (got, want)
assert all(len(l) == 80 for l in got)
assert lines[at[0] + 3].strip('│ ') == '', lines[at[0] + 3]
PY
echo "PASS"
