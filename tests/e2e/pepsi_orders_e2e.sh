#!/usr/bin/env bash
# The Pepsi order register on a fresh demo folder: an order file of two orders (two customers
# the customer register lacks, one of them named by two lines) read into the empty register,
# the new customers' short names taken as proposed; the first order moved to the archive and
# copied back; then a damaged order file refused whole.
# An outside reader (python3-dbf) then finds the two orders with their lines in PSI_NAGL and
# PSI_POZ, the new customers in KONTRAHE with their links in PSI_KONT, and nothing of the
# damaged file.
# Usage: pepsi_orders_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# The orders folder is the one the demo sets (where the Pepsi files arrive), and every file
# there is offered.
inbox="$data/PEPSI/PLIKI"
[ -d "$inbox" ] || e2e_fail "the demo has no folder for the Pepsi files"
printf '%s\r\n' \
  "#!PEPSI" \
  "H0;20261229;ZADP;1001;KL-7;555;0001;FP1;14;I" \
  "H1;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567" \
  "H3;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567" \
  "D0;PEP05;5900000000011;Pepsi 0,5l;szt;24;189;23;11.07.19.0" \
  "D0;PEP15;5900000000028;Pepsi 1,5l;szt;12;1234;23;11.07.19.0" \
  "S0" \
  "H0;20261230;ZADP;1002;;555;0001;;30;I" \
  "H3;P300;Nowy Sklep;02-222;Lodz;Kwiatowa 5;421000000" \
  "D0;MIR05;5900000000035;Mirinda 0,5l;szt;10;5;23;11.07.19.0" \
  "S0" \
  "S1" >"$inbox/PSI_ZAM.TXT"

open_register() {
  wait_for "$MAIN_MENU"
  keys Home Down Down
  keys Enter
  wait_for "Przegląd i edycja dokumentów"
  keys Home Down Down Down Down Down Down Down Down
  keys Enter
  wait_for "Rejestr zamówień Pepsi"
  keys Home Enter
}

new_short_name() {
  wait_for "nowy skrót"
  wait_for "Nr klienta PEPSI: $1"
  keys Enter
  wait_for "Chcesz zapisać dane?"
  keys T
  wait_gone "Nr klienta PEPSI: $1"
}

leave_register() {
  keys Escape
  for ((i = 0; i < 40; i++)); do
    if on_screen "Czy kontynuować przegląd ?"; then keys N; break; fi
    on_screen "Dokumenty przesłane z PEPSI" || break
    sleep 0.1
  done
  wait_gone "Dokumenty przesłane z PEPSI"
  keys Escape
  wait_gone "Rejestr zamówień Pepsi"
  keys Escape
  wait_gone "Przegląd i edycja dokumentów"
  wait_for "$MAIN_MENU"
  quit_main_menu
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_register
wait_for "Rejestr zamówień PEPSI jest pusty !"
keys T
wait_for "PSI_ZAM.TXT"
keys Enter
new_short_name "P100"
new_short_name "P300"
wait_for "Dokumenty przesłane z PEPSI"
wait_for "1002"
# The first order (the earlier delivery day) to the archive, and back.
keys F7
wait_for "Chcesz przenieść zamówienia pepsi do archiwum?"
keys T
wait_for "Podaj okres"
keys C-w
wait_for "29.12.2026 - 29.12.2026"
wait_for "zostały przeniesione do archiwum!"
keys Enter
wait_gone "zostały przeniesione do archiwum!"
wait_for "1002"
[ -z "$(screen_line " 1001 ")" ] || e2e_fail "the archived order is still shown"
keys M-F7
wait_for "Chcesz odtworzyć zamówienia pepsi z archiwum?"
keys T
wait_for "Podaj okres"
keys C-w
wait_for "zostały skopiowane z archiwum!"
keys Enter
wait_gone "zostały skopiowane z archiwum!"
wait_for " 1001 "
leave_register
e2e_expect_end 0
"$PY" - "$cfg/P0001" <<'PY' || e2e_fail "the archive does not hold the first order"
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
folder = [p for p in glob.glob(os.path.join(sys.argv[1], '*')) if os.path.basename(p).lower() == 'pepsi'][0]
path = [p for p in glob.glob(os.path.join(folder, '*')) if os.path.basename(p).lower() == 'ar_psi_n.dbf'][0]
t = dbf.Table(path, codepage='cp852')
t.open(dbf.READ_ONLY)
got = [(r.odnosnik.strip(), int(r.nr_zamow)) for r in t if not dbf.is_deleted(r)]
assert got == [('1', 1001)], got
PY

pepsi="$(find "$data" -maxdepth 1 -iname 'PEPSI' | head -n 1)"
[ -n "$pepsi" ] || e2e_fail "no Pepsi folder in $data"
check_tables() {
  "$PY" - "$pepsi" "$data" <<'PY' || e2e_fail "the register does not hold the two orders"
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
def table(folder, name):
    path = [p for p in glob.glob(os.path.join(folder, '*')) if os.path.basename(p).lower() == name.lower() + '.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r)]
nagl = table(sys.argv[1], 'PSI_NAGL')
got = sorted((r.odnosnik.strip(), r.typ_zamow, int(r.nr_zamow), r.skrot.strip(), r.plik.strip(), r.odn_vor.strip()) for r in nagl)
assert got == [('1', 'ZADP', 1001, 'Sklep Ala', 'PSI_ZAM.TXT', ''), ('2', 'ZADP', 1002, 'Nowy Sklep', 'PSI_ZAM.TXT', '')], got
poz = table(sys.argv[1], 'PSI_POZ')
got = sorted((r.odnosnik.strip(), r.nr_poz.strip(), r.symb_prod.strip(), int(r.ilosc), float(r.cena_net)) for r in poz)
assert got == [('1', '1', 'PEP05', 24, 1.89), ('1', '2', 'PEP15', 12, 12.34), ('2', '1', 'MIR05', 10, 0.05)], got
codes = {r.kontrahent for r in nagl}
kont = table(sys.argv[2], 'KONTRAHE')
new = {r.numer.strip(): r for r in kont if r.numer.strip() in ('P100', 'P300')}
assert sorted(new) == ['P100', 'P300'], sorted(new)
assert new['P300'].kod.strip() == '02222' and new['P300'].ulica.strip() == 'Kwiatowa 5'
# New to the suite's other modules, as the register marks the customers it adds.
assert [int(new[n].imp_status) for n in ('P100', 'P300')] == [2, 2], [new[n].imp_status for n in new]
assert codes == {new['P100'].kontrahent, new['P300'].kontrahent}, codes
links = table(sys.argv[1], 'PSI_KONT')
assert sorted(r.numer.strip() for r in links) == ['P100', 'P300'], [r.numer for r in links]
goods = table(sys.argv[2], 'STAN_MAG')
cards = sorted(r.material.strip() for r in goods if r.filt == '11' and r.material.strip() in ('PEP05', 'PEP15', 'MIR05'))
assert cards == ['MIR05', 'PEP05', 'PEP15'], cards
marks = [int(r.imp_status) for r in goods if r.filt == '11' and r.material.strip() in ('PEP05', 'PEP15', 'MIR05')]
assert marks == [1, 1, 1], marks
PY
}
check_tables

# A damaged file (a quantity that is no number on its last order line): refused with its
# name and line, the register as it was.
rm -f "$inbox/PSI_ZAM.TXT"
printf '%s\r\n' \
  "#!PEPSI" \
  "H0;20261231;ZADP;1003;;555;0001;;14;I" \
  "H3;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567" \
  "D0;PEP05;5900000000011;Pepsi 0,5l;szt;2x;189;23;11.07.19.0" \
  "S0" \
  "S1" >"$inbox/PSI_ZLE.TXT"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_register
wait_for "Dokumenty przesłane z PEPSI"
keys C-IC
for ((i = 0; i < 40; i++)); do
  if on_screen "Czy skopiować zamówienia PEPSI?"; then keys T; break; fi
  on_screen "PSI_ZLE.TXT" && break
  sleep 0.1
done
wait_for "PSI_ZLE.TXT"
keys Enter
wait_for "PSI_ZLE.TXT, linia 4:"
keys Enter
wait_gone "PSI_ZLE.TXT, linia 4:"
wait_for "Dokumenty przesłane z PEPSI"
leave_register
e2e_expect_end 0
check_tables
echo "OK"
