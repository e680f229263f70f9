#!/usr/bin/env bash
# Goods cards made from a cash register's price list on a fresh demo folder: a Novitus register
# for the resident link is added in the device register ("Konfiguracja urządzeń fiskalnych")
# with its fiscal rates; "Operacje kasowe" / "Odczyt cennika z kasy" reads its price list through
# the link program (the stand-in of the test tree, which leaves two goods the demo does not
# have, one of them named like a demo goods code); Alt+F7 of the list's browse makes goods cards
# of the whole list in warehouse 1 at sale price 1. An outside reader (python3-dbf) then finds
# one new card per goods item with the register's PLU, fiscal name, price and barcode, the one
# named like a taken code numbered after its stem ("T000001:000"), and every other card as it
# was.
# Usage: register_goods_from_list_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"

novitus_kind "$data"

# Two PLUs no demo card has, and the demo's cards as they are before the run.
cards_digest='
import sys, hashlib
sys.path.insert(0, "/usr/lib/python3/dist-packages")
import dbf
def digest(path, skip=()):
    s = dbf.Table(path, codepage="cp852")
    s.open()
    rows = sorted(repr(tuple(r)) for r in s if not dbf.is_deleted(r)
                  and not (r.plu.strip().isdigit() and int(r.plu.strip()) in skip))
    return hashlib.sha1("\n".join(rows).encode()).hexdigest()
'
read -r plu1 plu2 cards_before digest_before <<<"$("$PY" - "$data" "$cards_digest" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
exec(sys.argv[2])
s = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
s.open()
plus = {int(r.plu.strip()) for r in s if not dbf.is_deleted(r) and r.plu.strip().isdigit()}
free = [p for p in range(90001, 99999) if p not in plus][:2]
print(free[0], free[1], sum(1 for r in s if not dbf.is_deleted(r)),
      digest(sys.argv[1] + '/STAN_MAG.dbf'))
PY
)"
[ -n "${plu2:-}" ] || e2e_fail "no free PLU in the demo"

# What the register holds: its price list as the Novitus link leaves it (rate A is 23 %).
install_novitus_link
printf '"%014d","HERBATA E2E","5901234123457","1234","0","0","0","0","0","A"\r\n"%014d","T000001","","250","0","0","0","0","0","A"\r\n' \
  "$plu1" "$plu2" >"$work/cwd/FISK/novitus.prices"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
add_novitus_register "Kasa N"

# The register's price list read: "Operacje kasowe", its first entry.
fiscal_menu
keys End Up
keys Enter
wait_for "Odczyt cennika z kasy"
keys Home Enter
wait_for "Czy odczytać cennik z kasy ?"
keys T
shown=""
for ((n = 0; n < 200; n++)); do
  e2e_look
  if [[ $shot == *"Pracujące urządzenia"* ]]; then keys End Enter; sleep 0.3; continue; fi
  if [[ $shot == *"Zweryfikować informacje o zapisie towarów w kasie?"* ]]; then
    keys N
    sleep 0.3
    continue
  fi
  if [[ $shot == *"przebiegło poprawnie"* ]]; then keys Enter; sleep 0.3; continue; fi
  [[ $shot == *"Nie znaleziono programu"* ]] && e2e_fail "the link was not found"
  if [[ $shot == *"HERBATA E2E"* ]]; then shown=1; break; fi
  sleep 0.1
done
[ -n "$shown" ] || e2e_fail "the register's price list was not shown: $(screen)"
settled

# Alt+F7: goods cards of the whole list, warehouse 1, sale price 1, the group proposed.
keys M-F7
wait_for "Utworzyć towary według cennika ?"
keys T
wait_for "Nr ceny fiskalnej:"
if on_screen "Magazyn:"; then
  type_text "1"
  keys Enter
fi
keys C-w
wait_gone "Nr ceny fiskalnej:"
for ((n = 0; n < 100; n++)); do
  e2e_look
  [[ $shot == *"Czy kontynuować ?"* ]] && e2e_fail "a goods card was refused: $shot"
  [[ $shot == *"tworzenie towarów"* ]] || break
  sleep 0.1
done
settled
keys Escape
# Out of the list and the fiscal submenus, back to the main menu.
for ((n = 0; n < 100; n++)); do
  e2e_look
  [[ $shot == *"Odczyt cennika z kasy"* ]] && { keys Escape; sleep 0.3; continue; }
  [[ $shot == *"Konfiguracja urządzeń fiskalnych"* ]] && { keys Escape; sleep 0.3; continue; }
  [[ $shot == *"$MAIN_MENU"* ]] && break
  sleep 0.1
done
leave_program
e2e_expect_end 0

calls="$(cat "$work/cwd/FISK/calls.txt")"
[[ $calls == *"novitus.exe|"* ]] || e2e_fail "the link was not run: $calls"
grep -q "REFUSED" <<<"$calls" && e2e_fail "the link refused its command line: $calls"

"$PY" - "$data" "$plu1" "$plu2" "$cards_before" "$digest_before" "$cards_digest" <<'PY' || e2e_fail "the goods cards were not made from the list"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, plu1, plu2, before = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
exec(sys.argv[6])
assert digest(data + '/STAN_MAG.dbf', (plu1, plu2)) == sys.argv[5], "another card changed"
s = dbf.Table(data + '/STAN_MAG.dbf', codepage='cp852')
s.open()
live = [r for r in s if not dbf.is_deleted(r)]
assert len(live) == before + 2, (len(live), before)
made = {int(r.plu.strip()): r for r in live if r.plu.strip().isdigit()
        and int(r.plu.strip()) in (plu1, plu2)}
assert sorted(made) == [plu1, plu2], sorted(made)
tea, named = made[plu1], made[plu2]
assert tea.material.strip() == 'HERBATA E2E', tea.material
assert named.material.strip() == 'T000001:000', named.material
for r, name, price in ((tea, 'HERBATA E2E', 12.34), (named, 'T000001', 2.50)):
    assert r.przeds == '0001' and r.zaklad == '1' and r.filt.strip() == '11', (r.przeds, r.filt)
    assert r.magazyn == 1, r.magazyn
    assert r.nazwa_fis.strip() == name, r.nazwa_fis
    assert abs(r.cena1 - price) < 0.005 and r.cenaspfisk.strip() == '1', (r.cena1, r.cenaspfisk)
    assert r.czy_brut is True, r.czy_brut
    assert r.vat_symbol.strip() != '', r.vat_symbol
assert tea.kodpaskowy.strip() == '5901234123457', tea.kodpaskowy
PY
echo "PASS"
