#!/usr/bin/env bash
# A suite-XML file of five internal receipts imported into enterprise 0002 of a fresh demo
# folder, the file kept at the end of the run; then deleted with Del in the import's file choice
# (answered yes): the file goes, its run report table stays. The same file delivered again
# posts nothing a second time: its run reports the five as imported by the first run, and the
# stock card holds the first run's receipts once.
# An outside reader (python3-dbf) checks the documents, the stock card and the report table.
# Usage: vxml_import_deleted_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
E2E_LEDGER_SCOPE="0002 1" # the run imports into enterprise 0002

PY=/usr/bin/python3
out="$work/vxml"
mkdir -p "$out"

# The file: five receipts of goods A000001 (quantities 1 to 5); $1 the third's number element.
write_file() {
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<VORNA_Eksport><Id_pliku><Id_Producenta>INNY</Id_Producenta><Telefon>22 1</Telefon>'
    echo '<Wersja>33.02</Wersja><Data>01.12.2026</Data><Czas>10:15</Czas></Id_pliku>'
    echo '<Dane-dokumenty>'
    for n in 1 2 3 4 5; do
      number="<NumerDokumentu>PW $n</NumerDokumentu>"
      [ "$n" = 3 ] && number="$1"
      echo "<Dokument><TypDokumentu>8</TypDokumentu><DaneDokumentu><PW><Naglowek>"
      echo "<SymbolDokumentu><SymbolDokumentu>Pw</SymbolDokumentu></SymbolDokumentu>"
      echo "$number<DataDokumentu>0$n.11.2026</DataDokumentu></Naglowek><Tabela-pozycje>"
      echo "<Pozycja><Towar><Skrot>A000001</Skrot></Towar><Ilosc>$n</Ilosc>"
      echo "<CenaZakupu>10.00</CenaZakupu></Pozycja></Tabela-pozycje><Stopka/></PW>"
      echo "</DaneDokumentu></Dokument>"
    done
    echo '</Dane-dokumenty></VORNA_Eksport>'
  } >"$out/piec.xml"
}

# The stock card's quantity of A000001 in warehouse 1 and the receipts of 0002 (by reference:
# the quantities of their lines), as JSON.
state_of_0002() {
  "$PY" - "$cfg" <<'PY'
import sys, glob, json
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
def table(name):
    path = [p for p in glob.glob(sys.argv[1] + '/*/' + name + '.dbf') if 'P0002' in p.upper()][0]
    t = dbf.Table(path, codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]
card = [float(r.ilosc) for r in table('STAN_MAG')
        if r.filt.strip() == '11' and r.material.strip() == 'A000001' and int(r.magazyn) == 1]
heads = {r.odnosnik: r.data_dok.day for r in table('NAGLOWEK') if r.dokument == 'Pw '}
lines = {}
for p in table('POZYCJE'):
    if p.odnosnik in heads:
        lines.setdefault(p.odnosnik, []).append(float(p.ilosc))
print(json.dumps({'card': card, 'docs': {o: sorted(l) for o, l in lines.items()}}))
PY
}

# One run of the only file from the import's menu, no report printed; $1: T when the run ends
# well (the file then kept).
import_run() {
  wait_for "Wykonanie importu"
  settled
  keys End Enter
  wait_for "Wybór pliku z importem danych"
  keys Enter
  wait_for "Przeprowadzić import danych z wybranego pliku ?"
  keys T
  wait_for "Chcesz obejrzeć raport z jego przebiegu?" 60
  keys N
  if [ "$1" = T ]; then
    wait_for "Usunąć plik importu"
    keys N
    wait_gone "Usunąć plik importu"
  fi
  wait_gone "Wykonanie importu"
}

third="<NumerDokumentu>PW 3</NumerDokumentu>"
write_file "$third"
before="$(state_of_0002)"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0002 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home Down Down Enter
wait_for "Przegląd i edycja dokumentów"
keys End Up Enter # the submenu before "Zamówienia"
wait_for "Eksport dokumentów"
settled
keys Home Down Enter
wait_for "Wykonanie importu"
keys Enter
wait_for "Parametry ogólne importu"
keys C-y
type_text "$out"
keys Enter # the default warehouse: 1
type_text "1"
keys Enter
settled
keys C-w
wait_gone "Parametry ogólne importu"
import_run T
first="$(state_of_0002)"
# The file deleted from the choice: the folder then holds no file to import.
keys Enter # "Import dokumentów" again
wait_for "Wykonanie importu"
settled
keys End Enter
wait_for "Wybór pliku z importem danych"
keys DC
wait_for "Usunąć wybrany plik ?"
keys T
wait_for "brak plików z importem danych !"
keys Enter
wait_gone "brak plików z importem danych !"
[ ! -e "$out/piec.xml" ] || e2e_fail "the file was not deleted"
[ -e "$out/piec.dbf" ] || e2e_fail "the file's run report went with it"
# The same file delivered again.
write_file "$third"
wait_for "Import dokumentów"
settled
keys Enter
import_run T
keys Escape
wait_gone "Eksport dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0

"$PY" - "$before" "$first" "$(state_of_0002)" "$out/piec.dbf" <<'PY' || e2e_fail "the documents, the stock or the report"
import sys, json
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
before, first, last = (json.loads(a) for a in sys.argv[1:4])
def new(state):
    return sorted(v for o, v in state['docs'].items() if o not in before['docs'])
assert len(before['card']) == 1, before
# Each receipt once, of its quantity, after both runs; the card raised by exactly those.
assert new(first) == [[float(d)] for d in range(1, 6)], first
assert first['card'][0] == before['card'][0] + 15, (before, first)
assert last == first, (first, last)
t = dbf.Table(sys.argv[4], codepage='cp852')
t.open()
rows = [r for r in t if not dbf.is_deleted(r)]
def run(n):
    sec = {int(r.sekcja): r.nazwa.strip() for r in rows if r.przebieg == n and r.nr_pola == 0}
    docs = sorted((int(r.nr_pola), r.nazwa.strip(), r.wartosc.strip())
                  for r in rows if r.przebieg == n and r.sekcja == 2 and r.nr_pola > 0)
    return sec, [(name, value) for _, name, value in docs]
sec, docs = run(1)
assert sec[3] == 'VORNA - koniec importu', sec
assert all(d[1].startswith('Zaimportowany, przebieg:   1|') for d in docs), docs
sec, docs = run(2)
assert [d[0] for d in docs] == ['PW Pw  PW %d' % n for n in range(1, 6)], docs
assert all(d[1].startswith('Zaimportowany, poprzednio (1)|') for d in docs), docs
PY
echo "ok"
