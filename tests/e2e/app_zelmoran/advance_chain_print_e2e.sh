#!/usr/bin/env bash
# An advance-invoice chain made in the program and its final invoice printed to a report file.
# The demo folder's invoice form gets a "#FZ" line before its signature. An advance invoice
# ("Wprowadzanie", "Faktury zaliczkowe", "Wystawienie") for AGRO15 starts a new
# chain (2 x A000005, left open when the save offers to close it); the final invoice continues
# that chain, chosen in the document picker, takes over the chain's stock, adds 1 x T000001,
# closes the chain and is saved with its printout to a file. An outside reader (python3-dbf)
# then finds both headers linked into one closed chain, the final invoice's values net of the
# advance, the stock of both goods lower only by the final invoice, and in the printout the
# chain's table with the advance's row (its number, date, net, VAT and gross whole) and the
# amount due net of the advance; the program ends cleanly.
# Usage: advance_chain_print_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
invoice_form_lines "#FZ"

# The card quantity of a goods item in warehouse 1.
stock_of() {
  "$PY" - "$data" "$1" <<'PY'
import sys, glob, os
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
path = [p for p in glob.glob(sys.argv[1] + '/*') if os.path.basename(p).lower() == 'stan_mag.dbf'][0]
t = dbf.Table(path, codepage='cp852')
t.open(dbf.READ_ONLY)
print([r.ilosc for r in t if not dbf.is_deleted(r) and r.filt == '11' and
       r.material.strip() == sys.argv[2] and r.magazyn == 1][0])
PY
}
before_a="$(stock_of A000005)"
before_t="$(stock_of T000001)"

# The end menu (a line edit the first Esc ends comes first) and its entry $1 rows from the top.
end_menu() {
  local i
  for ((i = 0; i < 3; i++)); do
    keys Escape
    sleep 0.5
    on_screen "ZAPISANIE I EMISJA" && break
  done
  wait_for "ZAPISANIE I EMISJA"
  keys Home
  for ((i = 0; i < $1; i++)); do keys Down; done
  keys Enter
}
# What the save asks, answered until the menu is back: the chain closed or not ($1: T or N),
# the payment as proposed, the printout (when asked) to the file $2 of the working folder.
# The printer's choice is looked for first: the change window stays drawn beneath it.
answer_save() {
  local close="$1" file="${2:-}" shot entry text key gone answered
  local answers=(
    "Chcesz zamknąć ciąg faktur?|$close"
    "Liczba egzemplarzy:|Enter"
    "Oznaczenia JPK dokumentu sprzedaży|C-w"
    "═Dane dodatkowe═|@accept_data_window"
    "═Dane dodatkowe (cd.)═|@accept_data_page"
    "Data zapłaty:|Enter"
    "Wydawanie reszty|C-w"
    "Chcesz utworzyć plik XML dla dokumentu?|N"
    "Czy przesłać informacje do modułu|T"
    "Informacje dla rozrachunków|C-w"
    "Czy dokonać płatności dokumentu ?|N"
    "Pozycja została włączona do rozrachunków !|Enter|!"
    "Pozycja została włączona do modułu VAT !|Enter|!"
    "Zaksięgowano dokument|Enter|!"
    # the notes of the e-invoice's file (the order it names looked up first): each closes by
    # itself after some seconds, or at once with Enter, which it takes for itself
    "w vazie dokumentów.|Enter|!"
    "Plik jest gotowy do przesłania do KSeF.|Enter|!"
    "Czy wprowadzanie nowego dokumentu ?|N"
  )
  for ((n = 0; n < 400; n++)); do
    e2e_look
    if [[ $shot == *"Urządzenie wyjściowe"* ]]; then
      [ -n "$file" ] || e2e_fail "a printout was asked for: $shot"
      keys Down Down Enter
      wait_for "Nazwa pliku:"
      type_text "$file"
      keys Enter
      wait_gone "Nazwa pliku:"
      file=""
      continue
    fi
    if [[ $shot == *"═Faktury zaliczkowe═"* ]] && [[ $shot == *"Enter-Wybór,Esc-Powrót"* ]]; then
      return 0
    fi
    answered=""
    for entry in "${answers[@]}"; do
      IFS='|' read -r text key gone <<<"$entry"
      if [[ $shot == *"$text"* ]]; then
        give_answer "$key"
        if [ "$gone" = "!" ]; then wait_gone "$text"; else sleep 0.3; fi
        answered=1
        break
      fi
    done
    [ -n "$answered" ] && continue
    [ -s "$work/rc.$S" ] && e2e_fail "the program ended while saving"
    sleep 0.1
  done
  e2e_fail "the save did not end"
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1

# ---- The advance invoice: a new chain, 2 x A000005 ------------------------------------------
new_advance_chain_header
wait_for "Chcesz ściągnąc dane z zamówienia?"
keys N
wait_gone "Chcesz ściągnąc dane z zamówienia?"
settled
type_text "A000005"
keys Enter
wait_for "Naz. Zeszyt A5 5"
type_text "2"
sleep 0.4 # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "BRUTTO:          475.28"
keys Enter
sleep 0.5
keys Enter
settled
# "ZAPISANIE DANYCH": saved without a printout, the chain left open.
end_menu 1
answer_save N

# ---- The final invoice: the chain continued and closed, printed to a file -------------------
advance_header
keys N
wait_for "Wybierz dokument"
keys Enter # the kind Fa
wait_for "Okres od...do..."
keys Home
keys Enter # the document's day
wait_for "Podaj date"
keys Enter
wait_for "Wybór dokumentu"
settled
keys Enter # the advance, the only invoice of the chain mode on the day
wait_for "Chcesz teraz przeprowadzić aktualizację?"
settled
keys T
header_rest
wait_for "Alt+F11-Ciąg faktur zaliczkowych"
settled
# The chain's line stands; one line more: 1 x T000001.
keys Home
keys Down
settled
type_text "T000001"
keys Enter
wait_for "Naz. Sok jabłkowy 1"
type_text "1"
sleep 0.4 # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "BRUTTO:          745.71"
keys Enter
sleep 0.5
settled
# "ZAPISANIE I EMISJA": saved and printed.
end_menu 0
answer_save T koncowa.txt
keys Escape
wait_gone "═Faktury zaliczkowe═"
keys Escape
leave_program
e2e_expect_end 0

out="$rep/koncowa.txt"
[ -f "$out" ] || e2e_fail "no report file $out"
after_a="$(stock_of A000005)"
after_t="$(stock_of T000001)"
"$PY" - "$data" "$out" "$before_a" "$after_a" "$before_t" "$after_t" <<'PY' || e2e_fail "the chain or its printout is wrong"
import sys, glob, os
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
folder, out = sys.argv[1], sys.argv[2]
before_a, after_a, before_t, after_t = map(float, sys.argv[3:7])
def table(name):
    path = [p for p in glob.glob(folder + '/*')
            if os.path.basename(p).lower() == name.lower() + '.dbf'][0]
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_ONLY)
    return t
chain = [r for r in table('NAGLOWEK')
         if not dbf.is_deleted(r) and r.przeds == '0001' and r.odn_poprz.strip()]
assert len(chain) == 2, [(r.odnosnik, r.odn_poprz, r.odn_nast) for r in chain]
adv = [r for r in chain if r.odn_poprz.strip() == '-1'][0]
fin = [r for r in chain if r is not adv][0]
# One closed chain: the advance points to the final invoice and back.
assert adv.odn_nast == fin.odnosnik, (adv.odn_nast, fin.odnosnik)
assert fin.odn_poprz == adv.odnosnik, (fin.odn_poprz, adv.odnosnik)
assert fin.odn_nast.strip() == 'ZAMK', fin.odn_nast
# The advance moved no stock; the final invoice took over the chain's and its own.
assert adv.czy_nic and not fin.czy_nic, (adv.czy_nic, fin.czy_nic)
assert round(before_a - after_a, 3) == 2 and round(before_t - after_t, 3) == 1, sys.argv[3:7]
adv_gross = round(adv.wartosc + adv.kw_podatku, 2)
assert (round(adv.wartosc, 2), round(adv.kw_podatku, 2)) == (386.41, 88.87), adv_gross
items = [r for r in table('POZYCJE') if not dbf.is_deleted(r) and r.odnosnik == fin.odnosnik]
gross = round(sum(round(r.ilosc * r.cena_sp, 2) for r in items), 2)
assert gross == 745.71, gross
fin_gross = round(fin.wartosc + fin.kw_podatku, 2)
assert fin_gross == round(gross - adv_gross, 2), (fin_gross, gross, adv_gross)

text = open(out, 'rb').read().decode('cp852')
lines = text.splitlines()
assert any('FAKTURA VAT nr ' + fin.nr_dowodu.strip() in l for l in lines), text
head = [i for i, l in enumerate(lines) if 'Wartość NETTO' in l and 'Wartość BRUTTO' in l]
assert len(head) == 1, text
rows = [l for l in lines[head[0]:] if 'Fa  ' + adv.nr_dowodu.strip() in l]
assert len(rows) == 1, text
row = rows[0]
cells = [c.strip() for c in row.split('│')]
assert adv.data_dok.strftime('%d.%m.%Y') in row, row
amounts = [f'{adv.wartosc:.2f}', f'{adv.kw_podatku:.2f}', f'{adv_gross:.2f}']
assert cells[-4:-1] == amounts, (cells, amounts)
# The final invoice's own document is not in its chain's table.
assert fin.nr_dowodu.strip() not in '\n'.join(lines[head[0]:]), text
due = [l for l in lines if 'Do zapłaty:' in l]
assert due and f'{fin_gross:.2f}' in due[0], (due, fin_gross)
assert text.index('Wystawił(a)') > head[0], text
print('ok')
PY
echo "ok"
