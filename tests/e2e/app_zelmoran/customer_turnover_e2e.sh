#!/usr/bin/env bash
# The customer goods turnover from the main menu ("Zestawienia", "Obroty towarów z
# kontrahentami") on the demo data folder, whose sales were made by the program's own save: the
# text file set to be written always (into the folder PLIKIBAT of the working folder), the
# working month generated for every customer, and the file written from the browse (F6). The
# file is read back: its header, tab-separated lines ended with CR LF, and per customer and
# goods item the quantity that an outside reader (python3-dbf) sums from that month's sales and
# purchases of the customer straight from the tables.
# Usage: customer_turnover_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
mkdir -p "$work/cwd/PLIKIBAT"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
# "Zestawienia towarowe", the last entry of "Zestawienia", holds the goods reports.
open_reports_entry "Wykazy obrotów" 11
wait_for "Dokumenty dla towarów"
for _ in $(seq 4); do keys Down; done
keys Enter
wait_for "Porządek:"
# The parameters: the file's settings (line 7), copying always, the folder and name offered.
keys F7
wait_for "Wprowadzanie parametrów"
keys Down Down Down
keys Enter
wait_for "Parametry tworzenia plików BAT"
keys Right
settled
keys Right
settled
keys C-w
wait_gone "Parametry tworzenia plików BAT"
# To the exit line and saving.
keys Down
keys Enter
wait_gone "Wprowadzanie parametrów"
settled
keys F10
pick_working_month
wait_for "Wykaz obrotów towarami z kontrahentami"
settled
keys F6
wait_for "Nazwa pliku"
keys Enter
wait_for "Chcesz obejrzeć zawartość pliku?"
keys n
settled
keys Escape
for _ in $(seq 50); do
  if on_screen "Czy kontynuować przegląd ?"; then keys n; break; fi
  on_screen_any "${GENERATOR_HELP[@]}" && break
  sleep 0.2
done
# The generator's screen comes back after the run. A second run asks first whether to generate
# anew: no keeps the rows and ends that run without a change, back on the screen; Esc leaves it.
generator_shown 30
settled
keys F10
wait_for "Chcesz wygenerować nowe dane?"
wait_for "Baza tymczasowa zawiera już wygenerowane dane"
keys Enter
wait_gone "Chcesz wygenerować nowe dane?"
leave_generator
# Back in "Zestawienia towarowe": it and "Zestawienia" are closed.
wait_for "Dokumenty dla towarów"
keys Escape
wait_gone "Dokumenty dla towarów"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0

file=$(ls "$work/cwd/PLIKIBAT"/*_BAT.TXT 2>/dev/null | head -n 1)
[ -n "$file" ] || e2e_fail "no text file written"
"$PY" - "$data" "$file" "$REPORTS_PY_DIR" <<'PY' || e2e_fail "the file does not agree with the documents: $(head -c 3000 "$file")"
import sys
sys.path.insert(0, sys.argv[3])
from reports_sums import table
data, path = sys.argv[1], sys.argv[2]

raw = open(path, 'rb').read()
assert raw.endswith(b'\r\n'), 'lines not ended with CR LF'
lines = raw.decode('cp852').split('\r\n')[:-1]
assert lines[0] == 'ODDZIAL\tNAZWA\tULICA_NR\tMIASTO\tZIP\tNIP\tTOW_KOD\tTOW_OPIS\tILOSC\tMIARA', lines[0]
printed = {}
for line in lines[1:]:
    f = line.split('\t')
    assert len(f) == 10, f
    if f[6] and f[6] != 'TOTAL':
        key = (f[1], f[6])
        printed[key] = printed.get(key, 0) + float(f[8])
assert printed, 'no goods lines'

kinds = {r.dokument: r.oper_kier.strip() + r.magazyn.strip() for r in table(data, 'DOKUMENT')
         if r.przeds == '0001' and r.zaklad == '1'}
names = {r.kontrahent: r.nazwa.strip() for r in table(data, 'KONTRAHE') if r.przeds == '0001'}
heads = {r.odnosnik: r for r in table(data, 'NAGLOWEK') if r.przeds == '0001' and r.zaklad == '1'}
month = max(h.data_dok.strftime('%Y%m') for h in heads.values() if h.data_dok is not None)
want, other = {}, set()
for p in table(data, 'POZYCJE'):
    h = heads.get(p.odnosnik)
    if p.przeds != '0001' or p.zaklad != '1' or h is None or not h.aktualny or h.czy_nic:
        continue
    if (h.status or 0) != 0 or h.data_dok is None or h.data_dok.strftime('%Y%m') != month:
        continue
    key = (names.get(h.kontrahent, ''), p.material.strip())
    kind = kinds.get(h.dokument, '')
    if kind not in ('s3', 'z3'):
        other.add(key)
        continue
    if p.nr_poz < '    0':
        continue
    q = p.ilosc if p.grupa == 'u' else p.il_analit
    want[key] = want.get(key, 0) + (q if kind == 's3' else -q)
checked = 0
for key, q in printed.items():
    if key in other:
        continue
    assert abs(q - want.get(key, 0)) < 0.0005, (key, q, want.get(key, 0))
    checked += 1
assert checked, 'no customer and goods compared'
print('checked', checked, 'customer goods lines of', month)
PY
echo "ok"
