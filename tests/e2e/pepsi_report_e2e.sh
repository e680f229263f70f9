#!/usr/bin/env bash
# The Pepsi reports on a fresh demo folder whose order register was never opened: the sales
# report of the demo's default day made from "Generowanie raportu" at once, named after the
# demo's sales identifier and the Pepsi warehouse ("SPRZD_Magazyn główny_<today>.txt", on disk
# as the screen shows it), then the stocktaking file from the demo's pattern
# ("INWEN_Magazyn główny_SAVED.DAT"). Then an order of three lines for a customer the register
# lacks (the short name proposed from its name, cut to the field's 10 characters) read into the
# empty register: every line of it shown below the order; the register closed leaves nothing of
# its "przygotowanie danych ..." note on the menu. Last, the Pepsi settings' sales folder
# refuses a folder that is not there, saying why.
# An outside reader (python3-dbf) then checks the report's records against the documents of the
# day: postal codes as 99-999, the value corrections' quantities 0.
# Usage: pepsi_report_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
today="$(date +%Y%m%d)"

[ -d "$data/PEPSI/PLIKI" ] || e2e_fail "the demo has no folder for the Pepsi files"
[ -e "$data/PEPSI/PSI_NAGL.dbf" ] && e2e_fail "the demo's order register was made already"
printf '%s\r\n' \
  "#!PEPSI" \
  "H0;20261229;ZADP;3001;;555;0001;;14;I" \
  "H3;P900;Sklep Pepsi 1;20-001;Lublin;Polna 9;811234567" \
  "D0;PEP05;5900000000011;Pepsi 0,5l;szt;24;189;23;11.07.19.0" \
  "D0;PEP15;5900000000028;Pepsi 1,5l;szt;12;1234;23;11.07.19.0" \
  "D0;MIR05;5900000000035;Mirinda 0,5l;szt;6;189;23;11.07.19.0" \
  "S0" \
  "S1" >"$data/PEPSI/PLIKI/PSI_ZAM.TXT"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home Down Down
keys Enter
wait_for "Przegląd i edycja dokumentów"
keys Home Down Down Down Down Down Down Down Down
keys Enter
wait_for "Rejestr zamówień Pepsi"

# The sales report of the default day, every kind, before the register was ever opened.
keys Home Down Enter
wait_for "Ustaw parametry raportu"
keys Down Down Enter
wait_for "Parametry tworzenia plików PEPSI"
wait_for "Nazwa pliku raportu dziennej sprzedaży"
keys C-w
wait_for "Raport: SPRZD_Magazyn główny_${today}.txt został utworzony!"
keys Enter
wait_for "Zakończyć sporządzanie raportu?"
keys T
wait_gone "Ustaw parametry raportu"

# The stocktaking file from the pattern WZ01.txt.
keys Home Down Down Enter
wait_for "WZ01.txt"
keys Enter
wait_for "Nazwa pliku dziennej inwentaryzacji"
keys C-w
wait_for "Raport: INWEN_Magazyn główny_SAVED.DAT został utworzony!"
keys Enter
wait_gone "został utworzony!"

# The order file read into the empty register.
keys Home Enter
wait_for "Rejestr zamówień PEPSI jest pusty !"
keys T
wait_for "PSI_ZAM.TXT"
keys Enter
wait_for "Nr klienta PEPSI: P900"
[[ "$(screen_line "Skrót kontrahenta:")" == *"Sklep Peps"* ]] ||
  e2e_fail "the short name is not proposed from the name: $(screen_line "Skrót kontrahenta:")"
keys Enter
wait_for "Chcesz zapisać dane?"
keys T
wait_for "Dokumenty przesłane z PEPSI"
wait_for "3001"
for product in "Pepsi 0,5l" "Pepsi 1,5l" "Mirinda 0,5l"; do
  wait_for "$product"
done
keys Escape
for ((i = 0; i < 40; i++)); do
  if on_screen "Czy kontynuować przegląd ?"; then keys N; break; fi
  on_screen "Dokumenty przesłane z PEPSI" || break
  sleep 0.1
done
wait_gone "Dokumenty przesłane z PEPSI"
wait_for "Rejestr zamówień Pepsi"
settled
on_screen "przygotowanie danych" && e2e_fail "the register's note stays on the menu"

# The settings: the sales folder (field 17) refuses a folder that is not there, and says so.
keys End Enter
wait_for "Identyfikator interfejsu Pepsi (zamówienia)"
for ((i = 0; i < 16; i++)); do keys Down; done
type_text "brak_kat"
keys Enter
wait_for "Niepoprawny katalog do zapisu plików"
keys Enter
wait_gone "Niepoprawny katalog do zapisu plików"
keys Escape
wait_gone "Identyfikator interfejsu Pepsi (zamówienia)"
keys Escape
wait_gone "Rejestr zamówień Pepsi"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
wait_for "$MAIN_MENU"
quit_main_menu
e2e_expect_end 0

"$PY" - "$data" "$work/cwd" "$today" <<'PY' || e2e_fail "the Pepsi report is not as the documents of the day say"
import glob, os, re, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
def table(folder, name):
    path = [p for p in glob.glob(os.path.join(folder, '*')) if os.path.basename(p).lower() == name.lower() + '.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r)]
data, cwd, today = sys.argv[1:]
# Both files under their names as the screen shows them (UTF-8 on disk), nothing else left.
names = sorted(os.listdir(cwd))
report = 'SPRZD_Magazyn główny_%s.txt' % today
stocktaking = 'INWEN_Magazyn główny_SAVED.DAT'
assert report in names and stocktaking in names, names
assert not [n for n in names if n.startswith('_')], names
raw = open(os.path.join(cwd, report), 'rb').read()
recs = [l.decode('cp852').split(';') for l in raw[:-2].split(b'\r\n')]
assert recs[0][0] == 'H0' and recs[-1][0] == 'S2', (recs[0], recs[-1])
d0 = [r for r in recs if r[0] == 'D0']
assert d0, recs
heads = table(data, 'NAGLOWEK')
kind = {}
for h in heads:
    if h.przeds == '0001' and h.zaklad == '1':
        kind[h.nr_dowodu.strip()] = h.dokument
for r in d0:
    assert r[10] == '' or re.fullmatch(r'\d\d-\d\d\d', r[10]), r
    if kind.get(r[4]) in ('Kv ', 'Kw '):
        assert r[7] == '0', r
print('%d item records, %d of value corrections, %d with a postal code' % (
    len(d0), len([r for r in d0 if kind.get(r[4]) in ('Kv ', 'Kw ')]), len([r for r in d0 if r[10]])))
PY
echo "OK"
