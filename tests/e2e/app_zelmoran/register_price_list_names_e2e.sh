#!/usr/bin/env bash
# Fiscal names that a register's name length makes one, on a fresh demo folder: a Novitus
# register for the resident link is added in the device register, its fiscal names then cut to
# 12 characters (its name length in FISK_URZ, set by an outside writer, python3-dbf). Its empty
# price list takes every goods item with a PLU; Ctrl+Enter lists the names that come out equal
# once cut ("Nazwy fiskalne obcięte do 12 znaków powtarzają się:", each with its PLUs and VAT
# symbols) before anything is written, and Nie gives the list back unsent: the link was never run
# and no goods file was made.
# Usage: register_price_list_names_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# Demo fiscal names equal in their first 12 characters: one the listing must show.
read -r shared < <("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
s = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
s.open(dbf.READ_ONLY)
seen = {}
for r in s:
    if dbf.is_deleted(r) or r.filt.strip() != '11' or not r.plu.strip() or r.przeds != '0001':
        continue
    cut = r.nazwa_fis.strip()[:12].strip().upper()
    seen.setdefault(cut, set()).add(r.plu.strip())
# The listing follows the list's PLU order: the shared name of the lowest PLU (written in plain
# letters, to be found on the screen as it is) comes among its first ten.
print(sorted((min(int(p) for p in v), k) for k, v in seen.items()
             if len(v) > 1 and k.isascii())[0][1])
PY
) || e2e_fail "no two demo fiscal names equal in 12 characters"

started_with_novitus_register "$data"
"$PY" - "$data" <<'PY' || e2e_fail "the register's name length not set"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/FISK_URZ.dbf', codepage='cp852')
t.open(dbf.READ_WRITE)
n = 0
for r in t:
    if not dbf.is_deleted(r) and r.opis.strip() == 'Kasa N':
        with r:
            r.maxnazwa = 12
        n += 1
assert n == 1, n
PY
register_price_list_of_all_goods
keys C-j
wait_for "Czy na pewno chcesz przesłać cennik ?"
keys T
wait_for "Nazwy fiskalne obcięte do 12 znaków powtarzają się:" 30
on_screen "$shared:" || e2e_fail "the listing does not name $shared: $(screen)"
on_screen "Kasa odrzuci lub połączy te towary !" || e2e_fail "no consequence said: $(screen)"
on_screen "Czy mimo to przesłać cennik ?" || e2e_fail "no question: $(screen)"
keys N
wait_gone "Nazwy fiskalne obcięte"
for ((n = 0; n < 100; n++)); do
  on_screen "Pracujące urządzenia" && keys Escape
  on_screen "Ctrl+Enter-Wyślij" && break
  on_screen "Konfiguracja urządzeń fiskalnych" && break
  sleep 0.1
done
for ((n = 0; n < 5; n++)); do
  on_screen "Konfiguracja urządzeń fiskalnych" && ! on_screen "Cennik towarowy" && break
  keys Escape
  settled
done
wait_for "Konfiguracja urządzeń fiskalnych"
keys Escape
wait_gone "Konfiguracja urządzeń fiskalnych"
leave_program
e2e_expect_end 0

fisk="$work/cwd/FISK"
if [ -f "$fisk/calls.txt" ] && grep -q "novitus" "$fisk/calls.txt"; then
  e2e_fail "the link was run: $(cat "$fisk/calls.txt")"
fi
ls "$fisk" | grep -qi 'f\.cnn$' && e2e_fail "a goods file was made: $(ls "$fisk")"
echo "ok"
