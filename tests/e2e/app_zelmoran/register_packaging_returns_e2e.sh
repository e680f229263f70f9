#!/usr/bin/env bash
# Packaging returns read from a cash register with its day of sales, on a fresh demo folder with
# the returns always taken from the register: a SYSTEM 600/ALFA register added in the device
# register; its link program (the stand-in of the test tree) leaves a sales file of one goods
# line and, asked for the packaging returns, a file with two crates taken back. The station is
# first killed while the register's document is open: an outside reader (python3-dbf) finds no
# new document, the crate's stock as it was, and the return file out of the fiscal folder, so it
# cannot be stored with another document. The day is then read again and saved: the document
# holds the goods line and the crates' packaging item, the crate's stock is 2 higher (in its first
# lot, at its purchase price, not in a new lot at the 1.00 paid back a crate), the goods' 1
# lower, and the return file is gone.
# Usage: register_packaging_returns_e2e.sh <zelmoran> <brelstan> <app_memcheck>
# (ZEL_E2E_FIXTURE names the helper that sets the parameter.)
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"
fixture="${ZEL_E2E_FIXTURE:-}"
[ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
"$fixture" "$cfg" 0001 1 param "$(param_file 0001 1)" sp_odb_op 3 || e2e_fail "sp_odb_op not set"

# The SYSTEM 600/ALFA kind of the folder's dictionary of device kinds gets its link "sys600.exe".
kind_link "$data" 24 sys600.exe "SYSTEM 600/ALFA"

mkdir -p "$work/cwd/FISK"
cp "$E2E_REGISTER_LINK" "$work/cwd/FISK/sys600.exe"
chmod +x "$work/cwd/FISK/sys600.exe"

# The goods A000005 and the first packaging card of warehouse 1: their PLU and stock.
card_of() {
  "$PY" - "$data" "$1" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
cards = sorted((r.material.strip(), int(r.plu.strip() or 0), r.ilosc) for r in t
               if not dbf.is_deleted(r) and r.filt == '11' and r.magazyn == 1
               and r.przeds == '0001' and r.zaklad == '1'
               and (r.grupa == 'o' if sys.argv[2] == 'o' else r.material.strip() == sys.argv[2]))
code, plu, qty = cards[0]
print(code, plu, qty)
PY
}
read -r goods plu5 goods_before < <(card_of A000005) || e2e_fail "no A000005"
read -r crate plu_crate crate_before < <(card_of o) || e2e_fail "no packaging card in warehouse 1"
[ "${plu_crate:-0}" != 0 ] || e2e_fail "the crate has no PLU"
printf '#1\r\n#\r\n#\r\n$%s\t1\t3000;\r\n' "$plu5" >"$work/cwd/FISK/sys600.sales"
printf '#1\r\n#\r\n#\r\n$%s\t2\t200;\r\n' "$plu_crate" >"$work/cwd/FISK/sys600.packaging"

docs() {
  "$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
print(sum(1 for r in t if not dbf.is_deleted(r)))
PY
}
docs_before="$(docs)"
# The crate's lots in record order: [price, quantity] each.
lots_of() {
  "$PY" - "$data" "$1" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
t.open(dbf.READ_ONLY)
print(repr([[round(r.cena, 2), r.ilosc] for r in t if not dbf.is_deleted(r) and r.filt == '0 '
            and r.material.strip() == sys.argv[2] and r.magazyn == 1
            and r.przeds == '0001' and r.zaklad == '1']))
PY
}
lots_before="$(lots_of "$crate")"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
add_sys600_register "Kasa 1"

# The day read; the station killed while the register's document is open.
fiscal_menu
keys End
keys Enter
wait_for "Czy chcesz kontynuować operację ?"
keys T
# Before the document come the link's and the returns' success messages, each standing its
# reading time (some 5 s) unless a key closes it: closed with Enter. The wait leaves room for a
# loaded machine.
wait_past_notes 60 "Dokument Ok" "${LINK_NOTES[@]}"
on_screen "Nie znaleziono" && e2e_fail "the read failed"
for pid in $(tmux -S "$sock" list-panes -a -F '#{pane_pid}'); do
  kill -KILL -- "-$pid" 2>/dev/null || true
done
sleep 0.5

calls="$(cat "$work/cwd/FISK/calls.txt")"
[[ $calls == *"sys600.exe|O|"* ]] || e2e_fail "the link was not asked for the returns: $calls"
grep -q "REFUSED" <<<"$calls" && e2e_fail "the link refused its command line: $calls"
ls "$work/cwd/FISK" | grep -qi '\.opa$' && e2e_fail "the return file is still in the fiscal folder"
[ "$(docs)" = "$docs_before" ] || e2e_fail "a document was stored"
read -r _ _ crate_now < <(card_of o)
"$PY" -c "import sys; sys.exit(abs($crate_now - $crate_before) > 1e-9)" ||
  e2e_fail "the crate's stock moved: $crate_before -> $crate_now"

# The day read again and saved.
rm -f "$work/cwd/FISK/"*.bak
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
fiscal_menu
keys End
keys Enter
wait_for "Czy chcesz kontynuować operację ?"
keys T
wait_past_notes 60 "Dokument Ok" "${LINK_NOTES[@]}"
# The header's fields, each answered once it is on the screen: the document kind, the date,
# then the number. The header and then the lines' editor empty the keyboard before they go on
# (a key typed ahead there is lost), and a loaded machine may hold a still screen for a while
# in between, so a still screen is not taken for the next field.
for field in "Dokument Ok" "Sprzedaż z kasy" "F2-Nr paragonu wg drukarki"; do
  wait_for "$field" 30
  settled
  keys Enter
done
# The lines' editor reads keys once its lines are drawn (its key help comes before that).
wait_for "│ $goods " 30
settled
to_save_choice
keys Enter
saved=""
for ((n = 0; n < 300; n++)); do
  e2e_look
  [[ $shot == *"Konfiguracja urządzeń fiskalnych"* ]] && saved=1 && break
  answered=""
  for entry in "Czy chcesz zmienić zawartość dokumentu ?|N" "${SAVE_ANSWERS[@]}"; do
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
[ -n "$saved" ] || e2e_fail "the save did not end: $(screen)"
ls "$work/cwd/FISK" | grep -qi '\.opa' && e2e_fail "the return file is still in the fiscal folder"

"$PY" - "$data" "$docs_before" "$goods" "$goods_before" "$crate" "$crate_before" \
  "$lots_before" "$(lots_of "$crate")" <<'PY' ||
import ast, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, docs_before = sys.argv[1], int(sys.argv[2])
goods, goods_before = sys.argv[3], float(sys.argv[4])
crate, crate_before = sys.argv[5], float(sys.argv[6])
n = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
n.open(dbf.READ_ONLY)
live = [r for r in n if not dbf.is_deleted(r)]
assert len(live) == docs_before + 1, len(live)
ref = live[-1].odnosnik
p = dbf.Table(data + '/POZYCJE.dbf', codepage='cp852')
p.open(dbf.READ_ONLY)
items = [(r.material.strip(), r.ilosc, r.il_analit) for r in p
         if not dbf.is_deleted(r) and r.odnosnik == ref]
assert sorted(i[0] for i in items) == sorted([goods, crate]), items
# The crates taken back: a packaging item of -2 (its quantity in the lot's share).
assert [i[2] for i in items if i[0] == crate] == [-2], items
s = dbf.Table(data + '/STAN_MAG.dbf', codepage='cp852')
s.open(dbf.READ_ONLY)
def stock(code):
    return [r.ilosc for r in s if not dbf.is_deleted(r) and r.filt == '11'
            and r.material.strip() == code and r.magazyn == 1][0]
assert abs(stock(crate) - crate_before - 2) < 1e-9, (crate_before, stock(crate))
assert abs(stock(goods) - goods_before + 1) < 1e-9, (goods_before, stock(goods))
# The crates went back at a purchase price, into the crate's first lot, not into a new lot at
# the 1.00 a crate the register paid back.
lots_before, lots_after = ast.literal_eval(sys.argv[7]), ast.literal_eval(sys.argv[8])
assert lots_before, 'the crate has no lot'
want = [[lots_before[0][0], lots_before[0][1] + 2]] + lots_before[1:]
assert lots_after == want, (lots_before, lots_after)
assert [round(r.cena, 2) for r in p if not dbf.is_deleted(r) and r.odnosnik == ref
        and r.material.strip() == crate] == [lots_before[0][0]], 'the item\'s price'
PY
  e2e_fail "the document, its crates or the stock are not as read"
echo "PASS"
