#!/usr/bin/env bash
# The suite-XML round trip on a fresh demo folder. Enterprise 0001 exports ("Eksport
# dokumentów") its two invoices (lines at two VAT rates) and its correction into one file; the
# program is started again in enterprise 0002, whose stock may go below zero, and its import
# ("Import dokumentów" beside the export) reads the file from the folder set on its general
# settings, with the conversions as they come. The first run posts both invoices as 0002's own
# (headers, lines, values, the stock issued, their buyer added once) and reports the correction
# as a type it does not support, going on past it; the second run of the same file posts
# nothing and reports both invoices as imported by the first. An outside reader (python3-dbf)
# checks 0002's tables against 0001's documents and both runs in the file's report table.
# Usage: vxml_import_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

PY=/usr/bin/python3
out="$work/vxml"
mkdir -p "$out"

open_vxml_entry() { # $1: 0 the export, 1 the import, 2 the export's settings
  wait_for "$MAIN_MENU"
  keys Home Down Down Enter
  wait_for "Przegląd i edycja dokumentów"
  keys End Up Enter # the submenu before "Zamówienia"
  wait_for "Eksport dokumentów"
  settled
  keys Home
  case "$1" in 1) keys Down ;; 2) keys Down Down ;; esac
  keys Enter
}

# From the import's menu, one run of a file, no report printed, the file kept; the import's
# menu closes after it.
import_run() { # $1: the file's row in the file list (1: the first, by name)
  wait_for "Wykonanie importu"
  settled
  keys End Enter
  wait_for "Wybór pliku z importem danych"
  settled
  for ((i = 1; i < $1; i++)); do keys Down; done
  keys Enter
  wait_for "Przeprowadzić import danych z wybranego pliku ?"
  keys T
  wait_for "Chcesz obejrzeć raport z jego przebiegu?" 60
  keys N
  wait_for "Usunąć plik importu"
  keys N
  wait_gone "Usunąć plik importu"
}

# The stock cards of enterprise 0002 as an outside reader sees them (JSON).
stock_of_0002() {
  "$PY" - "$cfg" <<'PY'
import sys, glob, json
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
path = [p for p in glob.glob(sys.argv[1] + '/*/STAN_MAG.dbf') if 'P0002' in p.upper()][0]
t = dbf.Table(path, codepage='cp852')
t.open()
cards = {}
for r in t:
    if not dbf.is_deleted(r) and r.filt.strip() == '11':
        cards[(r.material.strip() + '|' + str(int(r.magazyn)))] = float(r.ilosc)
print(json.dumps(cards))
PY
}

# Enterprise 0001: the export folder set, the two invoices and the correction exported.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_vxml_entry 2
wait_for "Parametry generowania plików w formacie XML"
keys C-y
type_text "$out"
keys Enter
wait_for "Generować bezpośrednio po wystawieniu dokumentu:"
settled
keys C-w
wait_gone "Parametry generowania plików w formacie XML"
keys Up Up Enter
wait_for "F10-Wykonanie" 30
keys F6
wait_for "Oznacz/Odznacz"
keys Space Space Space Enter
wait_gone "Oznacz/Odznacz"
keys F10
settled
choose_file_device "vxml_raport.txt"
wait_for "Plik eksportu VORNA-XML" 30
keys Enter
wait_for "Eksport do pliku zakończony pomyślnie" 30
keys Enter
wait_gone "Eksport do pliku zakończony pomyślnie"
wait_gone "F10-Wykonanie"
xml="$(find "$out" -name 'qx*.xml' | head -n 1)"
[ -n "$xml" ] || e2e_fail "no export file in $out: $(ls "$out")"
keys Escape
wait_gone "Eksport dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0

# Enterprise 0002 lacks two goods of the invoices: an internal receipt in a file of its own
# (first by name) brings them in, with their cards, before the exported file is run twice.
cat >"$out/aa_stan.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<VORNA_Eksport><Id_pliku><Id_Producenta>INNY</Id_Producenta><Telefon>22 1</Telefon>
<Wersja>33.02</Wersja><Data>01.12.2026</Data><Czas>10:15</Czas></Id_pliku>
<Dane-dokumenty><Dokument><TypDokumentu>8</TypDokumentu><DaneDokumentu><PW><Naglowek>
<SymbolDokumentu><SymbolDokumentu>Pw</SymbolDokumentu></SymbolDokumentu>
<NumerDokumentu>PW 1</NumerDokumentu><DataDokumentu>01.11.2026</DataDokumentu></Naglowek>
<Tabela-pozycje>
<Pozycja><Towar><Skrot>T000001</Skrot><Nazwa>Towar T1</Nazwa><StawkaVAT><ProcentVAT>8</ProcentVAT>
</StawkaVAT></Towar><Ilosc>10</Ilosc><CenaZakupu>100.00</CenaZakupu></Pozycja>
<Pozycja><Towar><Skrot>A000005</Skrot><Nazwa>Towar A5</Nazwa><StawkaVAT><ProcentVAT>23</ProcentVAT>
</StawkaVAT></Towar><Ilosc>10</Ilosc><CenaZakupu>50.00</CenaZakupu></Pozycja>
</Tabela-pozycje><Stopka/></PW></DaneDokumentu></Dokument></Dane-dokumenty></VORNA_Eksport>
XML
"$memcheck" "$(param_file 0002 1)" sp_uj_stan .T. >/dev/null ||
  e2e_fail "cannot set sp_uj_stan for 0002"
before="$(stock_of_0002)"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0002 ZEL_ZAKLAD=1
open_vxml_entry 1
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
import_run 1
for run in 1 2; do
  wait_gone "Wykonanie importu"
  keys Enter # "Import dokumentów" again
  import_run 2
done
wait_gone "Wykonanie importu"
keys Escape
wait_gone "Eksport dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0

[ -f "$xml" ] || e2e_fail "the import file was deleted"
"$PY" - "$cfg" "${xml%.xml}.dbf" "$before" <<'PY' || e2e_fail "the imported documents or the report"
import sys, glob, json
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
cfg, report, before = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
def table(enterprise, name):
    path = [p for p in glob.glob(cfg + '/*/' + name + '.dbf') if 'P' + enterprise in p.upper()][0]
    t = dbf.Table(path, codepage='cp852')
    t.open()
    return [r for r in t if not dbf.is_deleted(r)]
def invoices(enterprise):
    heads = {r.odnosnik: r for r in table(enterprise, 'NAGLOWEK') if r.dokument == 'Fa '}
    lines = {}
    for p in table(enterprise, 'POZYCJE'):
        if p.odnosnik in heads and p.nr_poz == p.nr_poz_gl:
            lines.setdefault(p.odnosnik, []).append(
                (p.material.strip(), int(p.magazyn), round(float(p.ilosc), 3),
                 round(float(p.cena_sp), 2), round(float(p.wartosc_p), 2), p.vat_symbol))
    out = {}
    for odn, h in heads.items():
        out[h.nr_dowodu.strip()] = (h.data_dok, round(float(h.wartosc), 2),
                                    round(float(h.kw_podatku), 2), sorted(lines.get(odn, [])))
    return out, heads
src, _ = invoices('0001')
dst, heads = invoices('0002')
assert len(src) == 2 and set(dst) == set(src), (src, dst)
for k in src:
    assert dst[k] == src[k], (k, src[k], dst[k])
rates = {l[5] for v in src.values() for l in v[3]}
assert len(rates) >= 2, rates
# The buyer added once and named by both invoices.
buyers = {h.kontrahent for h in heads.values()}
assert len(buyers) == 1, buyers
kontr = [r for r in table('0002', 'KONTRAHE') if r.kontrahent in buyers]
assert len(kontr) == 1, kontr
# The stock issued once: each card less the quantities of its lines.
issued = {}
for v in dst.values():
    for mat, mag, qty, *_ in v[3]:
        issued[mat + '|' + str(mag)] = issued.get(mat + '|' + str(mag), 0) + qty
cards = {}
for r in table('0002', 'STAN_MAG'):
    if r.filt.strip() == '11':
        cards[r.material.strip() + '|' + str(int(r.magazyn))] = float(r.ilosc)
received = {'T000001|1': 10, 'A000005|1': 10}
for key, qty in issued.items():
    want = before.get(key, 0) + received.get(key, 0) - qty
    assert abs(cards[key] - want) < 1e-6, (key, before.get(key), cards[key], want)
# The report: the first run posts the invoices and passes the correction by; the second posts
# nothing.
t = dbf.Table(report, codepage='cp852')
t.open()
rows = [r for r in t if not dbf.is_deleted(r)]
assert all((r.przeds, r.zaklad) == ('0002', '1') for r in rows)
def run(n):
    sec = {int(r.sekcja): r.nazwa.strip() for r in rows if r.przebieg == n and r.nr_pola == 0}
    docs = sorted((int(r.nr_pola), r.nazwa.strip(), r.wartosc.strip())
                  for r in rows if r.przebieg == n and r.sekcja == 2 and r.nr_pola > 0)
    return sec, [(name, value) for _, name, value in docs]
# The station's run numbers go on from the receipt's file: the file's two runs, in order.
runs = sorted({int(r.przebieg) for r in rows})
assert len(runs) == 2, runs
for n in runs:
    sec, docs = run(n)
    assert sec[3] == 'VORNA - koniec importu', (n, sec)
    assert [d[0][:7] for d in docs] == ['FV Fa  ', 'FV Fa  ', 'ZF Fk  '], docs
    assert docs[2][1] == 'Niezaimportowany|Nieobslugiwany typ dokumentu|', docs
    if n == runs[0]:
        want = 'Zaimportowany, przebieg: %3d|' % n
    else:
        want = 'Zaimportowany, poprzednio (%d)|' % runs[0]
    for d in docs[:2]:
        assert d[1].startswith(want), (n, d)
PY
echo "ok"
