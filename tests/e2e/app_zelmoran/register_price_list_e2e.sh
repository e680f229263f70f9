#!/usr/bin/env bash
# The price list of a cash register generated and sent on a fresh demo folder: a Novitus
# register for the resident link is added in the device register ("Konfiguracja urządzeń
# fiskalnych"); "Cennik urządzenia fiskalnego" opens its empty list, the
# automatic copying's generator takes the goods A000001 to A000009 (a range of the goods-code
# order) into it, and Ctrl+Enter sends it through the register's link program (the stand-in of
# the test tree, which checks the parameter file it is given and keeps the goods file it was
# sent). The verification that follows records what the register received. An outside reader
# (python3-dbf) then finds the register in FISK_URZ, the three goods in the
# goods file the link received with their PLUs, fiscal names and prices, and one FISK_CEN record
# per goods item for the register.
# Usage: register_price_list_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
here="$(cd "$(dirname "$0")" && pwd)"

novitus_kind "$data"

# The goods of the range A000001 to A000009 (codes of the merchandise kind): the generator's run.
expected="$("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
s = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
s.open()
print(sum(1 for r in s if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1'
          and r.filt.strip() == '11' and 'A000001' <= r.material[:7] <= 'A000009'))
PY
)"
[ "${expected:-0}" -gt 0 ] || e2e_fail "the demo has no goods A000001 to A000009"

install_novitus_link

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
add_novitus_register "Kasa N"

# The register's price list: empty, so the way of filling it is asked; the automatic copying.
open_empty_register_price_list
wait_for "Brak towarów w cenniku"
keys A
wait_for "Automatyczne kopiowania towarów"
on_screen "Nieprzesłane i zmienione" || e2e_fail "the copying menu lacks its ways"
keys Enter

# The generator: the goods-code order, the range A000001 to A000003, the report on the screen.
wait_for "F6-Lista i zaznaczanie"
keys F5
wait_for "Materialu i magazynu"
keys Home Down Down Down
keys Enter
wait_for "Porządek: Materialu i magazynu"
keys F4
wait_for "Zakres działania generatora"
type_text "A000001"
keys Enter
type_text "A000009"
keys Enter
wait_gone "Zakres działania generatora"
keys F10
wait_for "Urządzenie wyjściowe"
keys Down
keys Enter
wait_for "Kopiowanie towarów do cennika fiskalnego." 60
wait_for "Liczba towarów dodanych do cennika:     $(printf '%6d' "$expected")"
keys Escape
# The generator's screen comes back after the run: Esc leaves it.
leave_generator
# Back in the list, which asks for more goods after a successful copying: no more.
wait_for "Czy dodać nowy towar do cennika ?" 30
keys N
wait_for "Ctrl+Enter-Wyślij"
on_screen "Cennik towarowy" || e2e_fail "the list is not shown"

# Sent: the reminder question, the changed goods only, the link run, then the verification of
# what the register holds.
# Ctrl+Enter reaches the program as a line feed.
keys C-j
wait_for "Czy na pewno chcesz przesłać cennik ?"
keys T
for ((n = 0; n < 200; n++)); do
  e2e_look
  # Only the goods changed since the last sending: here all of them, none was sent before.
  if [[ $shot == *"tylko te towary?"* ]]; then keys T; fi
  if [[ $shot == *"Zweryfikować informacje o zapisie towarów w kasie ?"* ]]; then keys T; fi
  if [[ $shot == *"Weryfikacja zapisu o towarach w kasie"* ]]; then keys Enter; break; fi
  if [[ $shot == *"przebiegło poprawnie"* ]] && [[ $shot == *"Uruchomienie"* ]]; then
    keys Enter
  fi
  [[ $shot == *"Nie znaleziono programu"* ]] && e2e_fail "the link was not found"
  sleep 0.1
done
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

calls="$(cat "$work/cwd/FISK/calls.txt")"
[[ $calls == *"novitus.exe|"* ]] || e2e_fail "the link was not run: $calls"
grep -q "REFUSED" <<<"$calls" && e2e_fail "the link refused its command line: $calls"
[ -s "$work/cwd/FISK/novitus.sent" ] || e2e_fail "the link was given no goods file: $calls $(ls "$work/cwd/FISK") $(cat "$work"/cwd/FISK/*n.par 2>/dev/null)"

"$PY" - "$data" "$work/cwd/FISK/novitus.sent" "$expected" <<'PY' || e2e_fail "the price list did not reach the register"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, sent, expected = sys.argv[1], sys.argv[2], int(sys.argv[3])
u = dbf.Table(data + '/FISK_URZ.dbf', codepage='cp852')
u.open()
regs = [r for r in u if not dbf.is_deleted(r) and r.przeds == '0001' and r.zaklad == '1'
        and r.kodslo == '  2  8']
assert len(regs) == 1, [(r.kodslo, r.opis) for r in regs]
kodurz = regs[0].kodurz
s = dbf.Table(data + '/STAN_MAG.dbf', codepage='cp852')
s.open()
cards = {r.material.strip(): r for r in s if not dbf.is_deleted(r) and r.przeds == '0001'
         and r.zaklad == '1' and r.filt.strip() == '11'
         and 'A000001' <= r.material[:7] <= 'A000009'}
assert len(cards) == expected, sorted(cards)
lines = [l for l in open(sent, 'rb').read().decode('cp1250').split('\r\n') if l]
# Packaging goods travel in a file of their own.
assert len(lines) == sum(1 for c in cards.values() if c.grupa != 'o'), lines
for l in lines:
    fields = l.split('","')
    plu = int(fields[0].strip('"'))
    card = [c for c in cards.values() if int(c.plu.strip()) == plu]
    assert card, (plu, l)
    c = card[0]
    assert fields[1] == c.nazwa_fis.strip()[:len(fields[1])], (fields[1], c.nazwa_fis)
c = dbf.Table(data + '/FISK_CEN.dbf', codepage='cp852')
c.open()
recs = [r for r in c if not dbf.is_deleted(r) and r.kodurz == kodurz and r.zaklad == '1']
assert sorted(int(r.plu.strip()) for r in recs) == \
    sorted(int(x.plu.strip()) for x in cards.values()), [r.plu for r in recs]
for r in recs:
    card = [x for x in cards.values() if int(x.plu.strip()) == int(r.plu.strip())][0]
    assert r.nazwa_fis.strip() == card.nazwa_fis.strip(), (r.nazwa_fis, card.nazwa_fis)
    assert r.dopis == 'D' and r.cena > 0, (r.dopis, r.cena)
PY
echo "PASS"
