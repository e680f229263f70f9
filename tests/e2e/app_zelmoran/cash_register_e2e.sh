#!/usr/bin/env bash
# The day's sales of a cash register read on a fresh demo folder: a SYSTEM 600/ALFA register
# added in the device register ("Konfiguracja urządzeń fiskalnych"); its link program (the
# stand-in of the test tree, which checks its command line) leaves a sales file of two lines, one
# of them a return; "Odbiór sprzedaży z kasy" reads it, finds the goods by their PLU and opens
# the register's sales document on them; the station is killed while the document is open. An
# outside reader (python3-dbf) then finds no new document and the stock as it was, the register
# was not zeroed, and the read had left the fiscal folder, so it cannot be stored twice. A second
# day's read, with a return line, is then saved: the return line loses its quantity (said on
# the screen) and is deleted by the operator, the document of the register's kind "Ok " is
# saved with the line that lowers the stock and the values of that line alone, the register
# zeroed, and the next read offers nothing already stored.
# Usage: cash_register_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"

# The SYSTEM 600/ALFA kind of the folder's dictionary of device kinds gets its link "sys600.exe".
kind_link "$data" 24 sys600.exe "SYSTEM 600/ALFA"

# The fiscal folder of the station with the stand-in link and the sales it will "read".
mkdir -p "$work/cwd/FISK"
cp "$E2E_REGISTER_LINK" "$work/cwd/FISK/sys600.exe"
chmod +x "$work/cwd/FISK/sys600.exe"

# The goods sold: A000005 (PLU from the demo's cards), two sold and one returned.
read -r plu5 before5 <<<"$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open()
for r in t:
    if not dbf.is_deleted(r) and r.filt.strip() == '11' and r.material.strip() == 'A000005' \
            and r.magazyn == 1:
        print(int(r.plu.strip() or 0), r.ilosc)
PY
)"
[ "${plu5:-0}" != 0 ] || e2e_fail "the demo's A000005 has no PLU"
printf '#1\r\n#\r\n#\r\n$%s\t3\t3000;\r\n$%s\t-1\t-1000;\r\n' "$plu5" "$plu5" >"$work/cwd/FISK/sys600.sales"

docs_before="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
print(sum(1 for r in t if not dbf.is_deleted(r)))
PY
)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"

# The register, for warehouse 1.
add_sys600_register "Kasa 1"

# The day's sales read into a document.
fiscal_menu
keys End
keys Enter
wait_for "Czy chcesz kontynuować operację ?"
keys T
# The sales document of the register opens on the read lines, on the demo's kind of a
# register's sale. The station is killed there.
wait_past_notes 30 "Ewidencja sprzedaży dla kasy fiskalnej" "${LINK_NOTES[@]}"
wait_for "Dokument Ok"
on_screen "Nie znaleziono" && e2e_fail "the read failed"
for pid in $(tmux -S "$sock" list-panes -a -F '#{pane_pid}'); do
  kill -KILL -- "-$pid" 2>/dev/null || true
done
sleep 0.5

calls="$(cat "$work/cwd/FISK/calls.txt")"
[[ $calls == *"sys600.exe|S|"* ]] || e2e_fail "the link was not asked for the sales: $calls"
grep -q "REFUSED" <<<"$calls" && e2e_fail "the link refused its command line: $calls"
# Nothing saved: the register is not zeroed, no document, the stock as it was; the read left the
# fiscal folder (kept aside) before the document opened, so the next read cannot offer it again
# as an earlier read and store the same sales twice.
[[ $calls == *"sys600.exe|Z|"* ]] && e2e_fail "the register was zeroed without a document"
ls "$work/cwd/FISK" | grep -qi '\.odb$' && e2e_fail "the read file is still in the fiscal folder"
ls "$work/cwd/FISK" | grep -qi '\.odb\.bak$' || e2e_fail "the read was not kept aside"

"$PY" - "$data" "$docs_before" "$before5" <<'PY' || e2e_fail "something was stored"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, docs_before, before = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
n = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
assert sum(1 for r in n if not dbf.is_deleted(r)) == docs_before
s = dbf.Table(data + '/STAN_MAG.dbf', codepage='cp852')
s.open()
after = [r.ilosc for r in s if not dbf.is_deleted(r) and r.filt.strip() == '11'
         and r.material.strip() == 'A000005' and r.magazyn == 1][0]
assert abs(before - after) < 1e-9, (before, after)
PY

# The day read again, now through to the save, a return among its lines: the header as
# proposed, the lines as read, the document saved; the register is then zeroed.
printf '#1\r\n#\r\n#\r\n$%s\t2\t40000;\r\n$%s\t-1\t-20000;\r\n' "$plu5" "$plu5" >"$work/cwd/FISK/sys600.sales"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
fiscal_menu
keys End
keys Enter
wait_for "Czy chcesz kontynuować operację ?"
keys T
wait_past_notes 30 "Dokument Ok" "${LINK_NOTES[@]}"
on_screen "Czy utworzyć dokument na podstawie ostatniego odbioru" &&
  e2e_fail "the read kept aside was offered again"
# Kind, date and number as proposed.
for ((k = 0; k < 3; k++)); do
  settled
  keys Enter
done
# The return line cannot lower the sold quantity: it is said and the line loses its quantity;
# a register's line without a quantity is the one the operator may delete, and does.
wait_for "nie może być ujemne"
keys Enter
wait_gone "nie może być ujemne"
settled
keys Down
settled
keys DC
wait_for "Czy skasować pozycję ?"
keys T
wait_gone "Czy skasować pozycję ?"
settled
on_screen "0.000" && e2e_fail "the return line was not deleted"
to_save_choice
keys Enter
saved=""
for ((n = 0; n < 300; n++)); do
  e2e_look
  [[ $shot == *"Konfiguracja urządzeń fiskalnych"* ]] && saved=1 && break
  answered=""
  for entry in "Czy chcesz zmienić zawartość dokumentu ?|N" \
    "Sprzedaż zarejestrowana w kasie została wyzerowana !|Enter|!" "${SAVE_ANSWERS[@]}"; do
    IFS='|' read -r text key gone <<<"$entry"
    if [[ $shot == *"$text"* ]]; then
      give_answer "$key"
      [ "$gone" = "!" ] && wait_gone "$text"
      answered=1
      break
    fi
  done
  [ -n "$answered" ] && continue
  [ -s "$work/rc.$S" ] && e2e_fail "the program ended while saving"
  sleep 0.1
done
[ -n "$saved" ] || e2e_fail "the save did not end"
# The zeroing after the save says it is done (unless the loop above already answered it).
for ((n = 0; n < 50; n++)); do
  if on_screen "została wyzerowana"; then
    keys Enter
    wait_gone "została wyzerowana"
    break
  fi
  sleep 0.1
done

calls="$(cat "$work/cwd/FISK/calls.txt")"
[[ $calls == *"sys600.exe|Z|"* ]] || e2e_fail "the register was not zeroed: $calls"
ls "$work/cwd/FISK" | grep -qi '\.odb$' && e2e_fail "the read file is still in the fiscal folder"

# One new document of the register's kind, its line the goods read (two sold for 400.00 gross),
# the stock lower by the two units the day sold.
"$PY" - "$data" "$docs_before" "$before5" <<'PY' || e2e_fail "the day's sales were not stored"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, docs_before, before = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
n = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
live = [r for r in n if not dbf.is_deleted(r)]
assert len(live) == docs_before + 1, len(live)
doc = [r for r in live if r.dokument == 'Ok ']
assert len(doc) == 1, [r.dokument for r in live[-3:]]
ref = doc[0].odnosnik
p = dbf.Table(data + '/POZYCJE.dbf', codepage='cp852')
p.open()
lines = [r for r in p if not dbf.is_deleted(r) and r.odnosnik == ref]
assert len(lines) == 1 and lines[0].material.strip() == "A000005", lines
assert abs(sum(r.ilosc for r in lines) - 2) < 1e-9, [r.ilosc for r in lines]
# The line carries the VAT the gross value holds at the goods' rate.
assert all(abs(r.kw_podatku + r.wartosc_p - 400) < 0.005 and r.kw_podatku > 0 for r in lines), \
    [(r.kw_podatku, r.wartosc_p) for r in lines]
# A register's sales go into the VAT register: the document's totals hold the lines' VAT.
assert abs(doc[0].kw_podatku - sum(r.kw_podatku for r in lines)) < 0.005, doc[0].kw_podatku
assert abs(doc[0].wartosc - sum(r.wartosc_p for r in lines)) < 0.005, doc[0].wartosc
s = dbf.Table(data + '/STAN_MAG.dbf', codepage='cp852')
s.open()
after = [r.ilosc for r in s if not dbf.is_deleted(r) and r.filt.strip() == '11'
         and r.material.strip() == 'A000005' and r.magazyn == 1][0]
assert abs(before - 2 - after) < 1e-9, (before, after)
PY

# The next read does not offer the stored day again: the register is read afresh.
keys End
keys Enter
wait_for "Czy chcesz kontynuować operację ?"
keys T
wait_past_notes 30 "Dokument Ok" "${LINK_NOTES[@]}"
on_screen "Czy utworzyć dokument na podstawie ostatniego odbioru" &&
  e2e_fail "the stored read was offered again"
echo "PASS"
