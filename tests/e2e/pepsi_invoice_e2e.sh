#!/usr/bin/env bash
# A Pepsi order turned into an invoice on a fresh demo folder: the document kind for ZASN orders
# and the Pepsi warehouse (picked with F2) set on the Pepsi settings screen, an order file of one
# ZASN order read into the register from the folder the demo sets for the Pepsi files, F9 on it:
# the invoice editor starts with the order's lines, the invoice is saved, and the register shows
# the order as done. Then, with nothing more set by hand, the Pepsi sales report of the day for
# every document kind (the demo's receipts without a customer among them) and the stocktaking
# file from the demo's own pattern.
# An outside reader (python3-dbf) then finds the saved header carrying the order's reference, its
# items, and the order carrying the document's reference; the report's records agree with the
# documents of the day and the stocktaking file's with the stock of the Pepsi warehouse.
# Usage: pepsi_invoice_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

[ -f "$data/PEPSI/PLIKI/WZ01.txt" ] || e2e_fail "the demo has no Pepsi stocktaking pattern"
printf '%s\r\n' \
  "#!PEPSI" \
  "H0;20261229;ZASN;2001;;555;0001;;14;I" \
  "H3;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567" \
  "D0;T000001;5900000000011;Towar jeden;szt;1;0;23;x" \
  "D0;A000005;5900000000028;Towar piec;szt;2;30000;23;x" \
  "S0" \
  "S1" >"$data/PEPSI/PLIKI/PSI_ZAM.TXT"

open_pepsi_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down
  keys Enter
  wait_for "Przegląd i edycja dokumentów"
  keys Home Down Down Down Down Down Down Down Down
  keys Enter
  wait_for "Rejestr zamówień Pepsi"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_pepsi_menu
# The settings: the Pepsi warehouse picked with F2 (the first one), the invoice kind Fa for ZASN
# orders (the first kind its list offers).
keys End Enter
wait_for "Identyfikator interfejsu Pepsi (zamówienia)"
keys Down Down Down Down Down
keys F2
wait_for "Magazyn główny"
keys Enter
wait_gone "Magazyn główny"
keys Down Down Down Down
keys Space
wait_for "Faktura VAT"
keys C-w
wait_gone "Identyfikator interfejsu Pepsi (zamówienia)"
keys Home Enter
wait_for "Rejestr zamówień PEPSI jest pusty !"
keys T
wait_for "PSI_ZAM.TXT"
keys Enter
wait_for "Nr klienta PEPSI: P100"
keys Enter
wait_for "Chcesz zapisać dane?"
keys T
wait_for "Dokumenty przesłane z PEPSI"
wait_for "2001"
keys F9
# The header as proposed with the customer AGRO15, up to the item editor filled from the order.
for ((n = 0; n < 200; n++)); do
  e2e_look
  if [[ $shot == *"Struktura stawkowa"* ]]; then
    break
  elif [[ $shot == *"Chcesz skopiować wybrany dokument ?"* ]]; then
    keys T
  elif [[ $shot == *"F2-Kontr/dok,F3/F4-Kontr"* ]] && ! [[ $shot == *"Kontrahent: AGRO15"* ]]; then
    keys F4
    wait_for "AGRO15"
    keys Enter
    wait_for "Kontrahent: AGRO15"
  elif [[ $shot == *"Wpisać podp. bonif. indywidualnej ?"* ]]; then
    keys N
  elif [[ $shot == *"Podpowiedź ceny z narzutem ?"* ]]; then
    keys N
  else
    keys Enter
  fi
  sleep 0.3
done
wait_for "Struktura stawkowa"
wait_for "T000001"
wait_for "A000005"
to_save_choice
keys Enter
SAVE_ANSWERS+=("Czy chcesz zmienić zawartość dokumentu ?|N")
for ((n = 0; n < 600; n++)); do
  e2e_look
  [[ $shot == *"Dokumenty przesłane z PEPSI"* ]] && ! [[ $shot == *"Struktura stawkowa"* ]] && break
  answered=""
  for entry in "${SAVE_ANSWERS[@]}"; do
    IFS='|' read -r text key gone <<<"$entry"
    if [[ $shot == *"$text"* ]]; then
      give_answer "$key"
      [ "$gone" = "!" ] && wait_gone "$text"
      answered=1
      break
    fi
  done
  [ -n "$answered" ] && continue
  if [[ $shot == *"Wydawanie reszty"* ]]; then
    keys C-w
    sleep 0.5
  fi
  [ -s "$work/rc.$S" ] && e2e_fail "the program ended while saving"
  sleep 0.1
done
wait_for "Dokumenty przesłane z PEPSI"
# The order shown as done.
[[ "$(screen_line "2001")" == *"■"* ]] || e2e_fail "the order is not shown as done: $(screen_line "2001")"
keys Escape
for ((i = 0; i < 40; i++)); do
  if on_screen "Czy kontynuować przegląd ?"; then keys N; break; fi
  on_screen "Dokumenty przesłane z PEPSI" || break
  sleep 0.1
done
wait_gone "Dokumenty przesłane z PEPSI"
# The sales report of the day (the day of the latest document, the invoice's) for every kind.
wait_for "Raport sprzedaży dla Pepsi"
keys Home Down Enter
wait_for "Ustaw parametry raportu"
keys Down Down Enter
wait_for "Parametry tworzenia plików PEPSI"
wait_for "Nazwa pliku raportu dziennej sprzedaży"
keys C-w
wait_for "został utworzony!"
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
wait_for "został utworzony!"
keys Enter
wait_gone "został utworzony!"
keys Escape
wait_gone "Rejestr zamówień Pepsi"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
wait_for "$MAIN_MENU"
quit_main_menu
e2e_expect_end 0

"$PY" - "$data" <<'PY' || e2e_fail "the invoice and the order are not linked as they should be"
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
def table(folder, name):
    path = [p for p in glob.glob(os.path.join(folder, '*')) if os.path.basename(p).lower() == name.lower() + '.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r)]
data = sys.argv[1]
pepsi = [p for p in glob.glob(os.path.join(data, '*')) if os.path.basename(p).lower() == 'pepsi'][0]
heads = [r for r in table(data, 'NAGLOWEK') if r.odn_psi.strip() == '1']
assert len(heads) == 1, [(r.odnosnik, r.odn_psi) for r in table(data, 'NAGLOWEK')][-5:]
h = heads[0]
assert h.dokument == 'Fa ', h.dokument
order = table(pepsi, 'PSI_NAGL')
assert [r.odn_vor for r in order] == [h.odnosnik], ([r.odn_vor for r in order], h.odnosnik)
items = sorted((r.material.strip(), float(r.ilosc)) for r in table(data, 'POZYCJE') if r.odnosnik == h.odnosnik)
mats = sorted({m for m, _ in items})
assert mats == ['A000005', 'T000001'], items
qty = {}
for m, q in items:
    qty[m] = qty.get(m, 0) + q
assert qty == {'A000005': 2.0, 'T000001': 1.0}, qty
PY

"$PY" - "$data" "$work/cwd" <<'PY' || e2e_fail "the Pepsi sales report or stocktaking file is not as the documents and stock say"
import datetime, glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
def table(folder, name):
    path = [p for p in glob.glob(os.path.join(folder, '*')) if os.path.basename(p).lower() == name.lower() + '.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    return [r for r in t if not dbf.is_deleted(r)]
data, cwd = sys.argv[1], sys.argv[2]
today = datetime.date.today().strftime('%Y%m%d')
# The report: its file named with today's date, every record ended by CR LF.
reports = [p for p in glob.glob(os.path.join(cwd, '*')) if os.path.basename(p).endswith('_' + today + '.txt')]
assert len(reports) == 1, os.listdir(cwd)
raw = open(reports[0], 'rb').read()
assert raw.endswith(b'\r\n') and b'\n' not in raw.replace(b'\r\n', b''), raw
recs = [l.decode('cp852').split(';') for l in raw[:-2].split(b'\r\n')]
assert recs[0] == ['H0', '', today], recs[0]
invoice = [r for r in table(data, 'NAGLOWEK') if r.odn_psi.strip() == '1'][0]
day = invoice.data_dok.strftime('%Y%m%d')
# The documents of the day with items of warehouse 1 from item 1 on, in the report's order.
heads = sorted((r for r in table(data, 'NAGLOWEK') if r.przeds == '0001' and r.zaklad == '1' and r.data_dok == invoice.data_dok),
               key=lambda r: (r.dokument, r.nr_dowodu))
items = table(data, 'POZYCJE')
expected_docs = []
for h in heads:
    mine = sorted((i for i in items if i.przeds == h.przeds and i.zaklad == h.zaklad and i.odnosnik == h.odnosnik), key=lambda i: i.nr_poz)
    if not mine or mine[0].nr_poz != '    1':
        continue
    lines = [i for i in mine if int(i.magazyn) == 1]
    if lines:
        expected_docs.append((h, lines))
body = recs[1:]
customerless = 0
assert body[-1] == ['S2', str(len(expected_docs))], body[-1]
pos = 0
for h, lines in expected_docs:
    d0 = body[pos:pos + len(lines)]
    s1 = body[pos + len(lines)]
    pos += len(lines) + 1
    assert [r[0] for r in d0] == ['D0'] * len(lines), d0
    assert [r[6] for r in d0] == [i.material.strip() for i in lines], (d0, h.odnosnik)
    assert all(len(r) == 13 and r[1] == 'Magazyn główny' and r[2] == day for r in d0), d0
    assert s1[0] == 'S1' and s1[1] == str(len(lines)) and s1[3] == str(sum(int(r[7]) for r in d0)), s1
    if h.kontrahent.strip() in ('', '0'):
        customerless += 1
        assert all(r[8:] == [''] * 5 for r in d0), d0
    if h.odnosnik == invoice.odnosnik:
        # The invoice made from the order: the order's number, no customer address.
        assert sorted((r[6], r[7]) for r in d0) == [('A000005', '2'), ('T000001', '1')], d0
        assert all(r[3] == '2001' and r[8:] == [''] * 5 for r in d0), d0
        assert s1[2] == '2001', s1
assert pos == len(body) - 1, (pos, body)
# The demo's receipts of the day, sold without a customer, are in the report.
assert customerless > 0, [(h.dokument, h.kontrahent) for h, _ in expected_docs]
# The stocktaking file: the pattern's lines with the stock of the Pepsi warehouse.
inv = [p for p in glob.glob(os.path.join(cwd, '*')) if os.path.basename(p).endswith('_SAVED.DAT')]
assert len(inv) == 1, os.listdir(cwd)
cards = table(data, 'STAN_MAG')
def on_hand(code):
    q = [float(r.ilosc) for r in cards if r.przeds == '0001' and r.zaklad == '1' and r.filt == '11'
         and r.material.strip() == code and int(r.magazyn) == 1]
    return '%d' % round(q[0]) if q else '0'
pattern = open(os.path.join(data, 'PEPSI', 'PLIKI', 'WZ01.txt'), 'rb').read().decode('cp852').split('\r\n')
assert pattern[0] == '#!PEPSI' and pattern[1].startswith('#!STAN NA ') and pattern[-1] == '', pattern
assert len(pattern) > 3, pattern
want = '#!' + pattern[1].split(' ')[-1] + '\r\n#!\r\n'
for line in pattern[2:-1]:
    f = line.split(';')
    want += '%s;;%s;0;%s;%s;\r\n' % (f[0], ';'.join(f[3:]), on_hand(f[2]), f[1])
got = open(inv[0], 'rb').read().decode('cp852')
assert got == want, (got, want)
# No temporary file of the runs is left.
assert not [p for p in os.listdir(cwd) if p.startswith('_WRK')], os.listdir(cwd)
PY
echo "OK"
