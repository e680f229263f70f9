#!/usr/bin/env bash
# A general correction's e-invoice end to end, on a fresh demo data folder in tmux: the kinds Fa
# and Fk make their e-invoices on every save, Fk being the branch's general correction kind; an
# invoice Fa is saved; a general correction of it (Ins, "Korekta sp. - ogólna" with the register
# on the invoice) lowers the line's quantity, its reason is typed in the additional data and the
# correction parameters screen ("Parametry korekty (KSeF)") is filled with a correction type and
# the invoice's right number before the save. An outside reader (python3-dbf) finds the
# correction's header holding kor_param as entered and naming its e-invoice file, which conforms
# to the FA(3) schema (xmllint, offline) and carries the correction's elements: the reason, the
# type, the corrected invoice's number and the right number typed.
# Usage: correction_e2e.sh <zelmoran> <brelstan> <app_memcheck|none>
set -euo pipefail
unset ZEL_E2E_DEMO  # a fresh folder of our own, not the run's shared copy
source "$(dirname "$0")/../app_zelmoran/e2e_lib.sh"
source "$(dirname "$0")/einvoice_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
shared="${ZEL_SHARED_DIR:-$(dirname "$0")/../../../../shared}"
command -v xmllint >/dev/null || { echo "xmllint is not installed"; exit 77; }
schema="$shared/schemas/ksef/schemat_FA(3)_v1-0E.xsd"
[ -f "$schema" ] || { echo "no FA(3) schema in $shared"; exit 77; }

reason="Błędna ilość towaru"
right_no="FV 3/${E2E_NOW_MY}/A"

# The kind Fa makes its e-invoice on every save; the demo's correction kind Fk becomes the
# branch's general correction kind (external turnover, a correction of the FV register) and
# makes its e-invoice on every save too.
einvoice_on_every_save "$cfg"
"$PY" - "$data" <<'PY' || e2e_fail "no correction kind Fk"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/DOKUMENT.dbf', codepage='cp852')
t.open(dbf.READ_WRITE)
n = 0
for r in t:
    if r.dokument == 'Fk ':
        with r:
            r.magazyn = '3'
            r.uwzg_ksef = 2
        n += 1
t.close()
assert n, 'no kind Fk'
PY
# The additional data window offers the fields the kind's print format uses; the station finds
# the format's text in its working folder.
cp "$data/KOREKTA.txt" "$work/cwd/KOREKTA.txt"

# The saves make the e-invoice file; a correction's save shows its additional data and the
# correction parameters (answered below, before the common answers).
for i in "${!SAVE_ANSWERS[@]}"; do
  [ "${SAVE_ANSWERS[$i]}" = "Chcesz utworzyć plik XML dla dokumentu?|N" ] &&
    SAVE_ANSWERS[$i]="Chcesz utworzyć plik XML dla dokumentu?|T"
done
SAVE_ANSWERS+=("Plik jest gotowy do przesłania do KSeF.|Enter|!")
COMMON_ANSWERS=("${SAVE_ANSWERS[@]}")

cursor() { e2e_tmux display -p -t "=$S:" '#{cursor_x},#{cursor_y}'; }
# wait_cursor X,Y: until the cursor stands there (an edited field has the cursor).
wait_cursor() {
  for ((i = 0; i < 200; i++)); do
    [ "$(cursor)" = "$1" ] && return 0
    sleep 0.05
  done
  e2e_fail "the cursor is at $(cursor), not at $1"
}

# ---- the invoice -------------------------------------------------------------------------------
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
new_invoice_to_discount_question
keys Enter
wait_for "Podpowiedź ceny z narzutem ?"
keys Enter
wait_for "Struktura stawkowa"
sleep 0.5
type_text "M000013"
keys Enter
wait_for "Naz. Deska sosnowa 13"
type_text "2"
sleep 0.4  # a digit typed in the item list waits for a scanner burst
keys Enter
wait_for "% bon."
keys Enter
keys Enter
save_invoice
wait_for "AGRO15"

# ---- its general correction --------------------------------------------------------------------
# The register stands on the saved invoice.
keys IC
wait_for "Czy dodać nowy dokument ?"
keys T
wait_for "Korekta sp. - ogólna"
keys Down Down Down Down Down Down Down Down
keys Enter
wait_for "Na podst. dok. Fa Nr FV"
wait_for "Dokument Fk"
wait_for "Kontrahent AGRO15"  # the corrected invoice's customer
# The kind, the date, the number, the discount and the margin questions as proposed.
for want in "Faktura korygująca" "Nr FK" "Ewid.:" "Podpowiedź ceny z narzutem ?" "Lp.│ Towar"; do
  keys Enter
  wait_for "$want"
done
# The invoice's line comes in; its quantity is lowered from 2 to 1.
wait_for "Naz. Deska sosnowa 13"
settled
keys Enter
wait_cursor "7,11"  # the goods code, as it stands
keys Enter
wait_cursor "39,11"
type_text "1"
sleep 0.4
keys Enter
wait_for "% bon."
keys Enter
keys Enter
settled
to_save_choice
keys Enter

# The save: the reason in the additional data, then the correction parameters: the type "in the
# date the correcting invoice is issued" (two steps from "not specified") and the right number.
reason_typed="" params_saved=""
type_reason() {
  settled
  # The reason is the window's first field.
  local row
  row="$(($(screen | grep -nF "Uwagi (przycz. korekty):" | head -n 1 | cut -d: -f1) - 1))"
  wait_cursor "31,$row"
  type_text "$reason"
  wait_for "Uwagi (przycz. korekty): $reason"
  keys C-w
  reason_typed=1
}
fill_parameters() {
  on_screen "Typ korekty:   Nieokreślony" || e2e_fail "a new correction's type is given"
  keys Space
  keys Space
  wait_for "Skutkująca w dacie wystawienia faktury korygującej"
  keys Down
  wait_cursor "32,8"
  type_text "$right_no"
  keys Enter
  wait_for "Skorygowany nr dokumentu:  $right_no"
  keys C-w
  wait_for "Chcesz zapamiętać parametry?"
  keys T
  params_saved=1
}
xml_refused() { e2e_fail "the correction's e-invoice was refused or failed its check"; }
SAVE_ANSWERS=(
  "Wykryto błędy w pliku XML.|@xml_refused"
  "Tworzenie pliku XML.|@xml_refused"
  "Uwagi (przycz. korekty):|@type_reason|!"
  "Dane dodatkowe (cd.)|C-w|!"
  "Parametry korekty (KSeF)|@fill_parameters|!"
  "${COMMON_ANSWERS[@]}"
)
finish_save
[ -n "$reason_typed" ] || e2e_fail "the additional data did not ask the correction's reason"
[ -n "$params_saved" ] || e2e_fail "the correction parameters screen was not shown"
wait_for "FK 1/${E2E_NOW_MY}"
keys Escape
register_left_to "$MAIN_MENU"
wait_for "Przegląd i edycja dokumentów"
keys Escape
wait_gone "Przegląd i edycja dokumentów"
leave_program
e2e_expect_end 0

# ---- the tables and the file -------------------------------------------------------------------
out="$("$PY" - "$data" "$right_no" "$reason" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, right_no, reason = sys.argv[1:4]
t = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
inv = [r for r in t if not dbf.is_deleted(r) and r.dokument == 'Fa ' and r.plik_ksef.strip()]
kor = [r for r in t if not dbf.is_deleted(r) and r.dokument == 'Fk ' and r.plik_ksef.strip()]
assert len(inv) == 1 and len(kor) == 1, (len(inv), len(kor))
inv, kor = inv[0], kor[0]
want = ('2' + right_no.ljust(50)).ljust(100)
assert kor.kor_param == want, repr(kor.kor_param)
assert kor.kontrahent == inv.kontrahent, (kor.kontrahent, inv.kontrahent)
assert kor.uwagi.strip() == reason, repr(kor.uwagi)
print(kor.plik_ksef.strip(), inv.plik_ksef.strip(), sep='|')
PY
)" || e2e_fail "the correction's header is wrong: $out"
IFS='|' read -r name inv_name <<<"$out"
file="$(find "$data" -ipath "*/KSEF_XML/Eksport/$name" | head -n 1)"
[ -f "$file" ] || e2e_fail "the e-invoice file $name is missing"
inv_file="$(find "$data" -ipath "*/KSEF_XML/Eksport/$inv_name" | head -n 1)"
[ -f "$inv_file" ] || e2e_fail "the invoice's e-invoice file $inv_name is missing"
XML_CATALOG_FILES="$shared/schemas/catalog.xml" xmllint --nonet --noout --schema "$schema" \
  "$file" >"$work/xmllint.out" 2>&1 ||
  e2e_fail "the correction's e-invoice does not conform: $(cat "$work/xmllint.out")"
# The corrected invoice is named by the number its own e-invoice gives it (P_2).
"$PY" - "$file" "$inv_file" "$right_no" "$reason" <<'PY' || e2e_fail "the correction's elements are wrong"
import sys
import xml.etree.ElementTree as ET
path, inv_path, right_no, reason = sys.argv[1:5]
ns = {'f': 'http://crd.gov.pl/wzor/2025/06/25/13775/'}
fa = ET.parse(path).getroot().find('f:Fa', ns)
inv_no = ET.parse(inv_path).getroot().findtext('f:Fa/f:P_2', namespaces=ns)
assert fa is not None and inv_no, inv_no
text = lambda p: (fa.findtext(p, namespaces=ns) or '').strip()
assert text('f:RodzajFaktury') == 'KOR', text('f:RodzajFaktury')
assert text('f:PrzyczynaKorekty') == reason, text('f:PrzyczynaKorekty')
assert text('f:TypKorekty') == '2', text('f:TypKorekty')
assert text('f:DaneFaKorygowanej/f:NrFaKorygowanej') == inv_no, text('f:DaneFaKorygowanej/f:NrFaKorygowanej')
assert text('f:NrFaKorygowany') == right_no, text('f:NrFaKorygowany')
PY
echo "OK: $name"
