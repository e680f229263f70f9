#!/usr/bin/env bash
# The Varico-Poznań file of a purchase return saved on a fresh demo folder: a PZ of 4 A000005
# from a demo supplier (supplier's invoice "FZ 81/2026"); the Varico settings get a target
# folder and a file after every save ("Parametry eksportu Varico"); then from that PZ in the
# register "Korekta zak. - zwrot do dostawcy" gives 1 A000005 back. Its save asks the variant
# (KPiR), then the number of the document it corrects ("Wprowadź numer dokumentu
# korygowanego", "Zwrot zakupu"): Enter on the blank field is refused with its message, the
# number typed is taken; then the business event. python3 reads the file: the return's number
# as an outside reader (python3-dbf) finds it in NAGLOWEK, the event, the marks of a purchase
# of an enterprise with a VAT register and of a correction, the second line dated by the
# document and ending with the corrected number, its deduction elements and the third line's
# rate sums the return's 10.00 and its VAT with the sign of the document's stored totals
# (negative: the purchase is reduced).
# Usage: varico_purchase_return_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"
source "$(dirname "$0")/warehouse_e2e_lib.sh"
out="$work/var"; mkdir -p "$out"
saved_purchase "FZ 81/2026" A000005 10.00 4
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_export_menu
keys Home Down Down Enter
wait_for "Parametry generowania plików w formacie Varico-Poznań"
keys Down; settled; keys C-y; type_text "$out"; keys Enter; settled
keys Left; settled; keys C-w
wait_gone "Parametry generowania plików w formacie Varico-Poznań"
# The submenu is drawn again once the settings are saved; each Esc waits for the one before.
wait_for "Eksport dokumentów EDI++"
keys Escape; wait_gone "Eksport dokumentów EDI++"
wait_for "Przegląd i edycja dokumentów"
keys Escape; wait_gone "Przegląd i edycja dokumentów"
open_document_register
type_text Pz
wait_for "Wzorzec: Pz"
keys IC
wait_for "Czy dodać nowy dokument ?"
keys T
wait_for "Korekta zak. - zwrot do dostawcy"
keys Z Down Enter # the line after "Zakup"
wait_for "Zwrot do dostawcy"
wait_for "F2-Dokum.,F2/F3/F4-Kontrahent"
keys F3
wait_for "Kontrahenci stali"
keys Enter
wait_gone "Kontrahenci stali"
settled
# The header's fields as proposed, each Enter answered before the next, up to the supplier's
# document number.
for _ in 1 2 3 4 5 6 7 8; do
  on_screen "Nr dok. obcego:" && break
  next_field
done
wait_for "Nr dok. obcego:"; settled
type_text "KF 5/2026"; keys Enter
wait_for "Nr KSeF:"; keys Enter
wait_for "Dokument korygowany:"; settled
type_text Fo; keys Enter
wait_for "Nr koryg.:"; settled
keys F2
wait_for "Podaj okres"; keys Enter
wait_for "Data dok."; keys Enter
wait_for "PZ 1/${E2E_NOW_MY}"; keys Enter
wait_for "Nr koryg.: FZ 81/2026"; keys Enter
# The corrected document's date, drawn on the number's line once the number is taken.
for _ in $(seq 1 200); do [[ "$(screen_line "Nr koryg.:")" == *"Data:"* ]] && break; sleep 0.05; done
[[ "$(screen_line "Nr koryg.:")" == *"Data:"* ]] || e2e_fail "no date of the corrected document"
settled; keys Enter
wait_for "czytnika kodów kreskowych !"; keys Enter
wait_for "Ins-Dodaj,Enter-Edycja pozycji"; settled
item A000005 10.00 1
keys C-w
variant() { settled; keys Enter; } # KPiR
fail_box() { e2e_fail "the export failed"; }
koryg() { # Enter on the blank number is refused, then the number typed
  settled
  on_screen "Zwrot zakupu" || e2e_fail "the corrected number's window names no return"
  keys Enter
  wait_for "Numer dokumentu korygowanego nie może być pusty!"
  settled
  keys Enter
  wait_gone "nie może być pusty"
  settled
  type_text "FZ 81/2026"; keys Enter
}
event() { settled; type_text "Zwrot towaru"; keys Enter; }
final() { settled; keys Enter; }
SAVE_ANSWERS+=("Wybierz rodzaj eksportu|@variant|!"
  "Wprowadź numer dokumentu korygowanego|@koryg|!"
  "Wprowadź opis zdarzenia gospodarczego|@event|!"
  "Dokument został zapisany w pliku:|@final|!"
  "Wystąpił błąd:|@fail_box")
finish_save
file="$(find "$out" -name '*.txt' | head -n 1)"
[ -n "$file" ] || e2e_fail "no Varico file after the save: $(ls "$out")"
r="$("$PY" - "$data" "$file" <<'PY' 2>&1
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d, path = sys.argv[1:3]
t = dbf.Table(d + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
zd = [r for r in t if not dbf.is_deleted(r) and r.dokument == 'Zd ']
assert len(zd) == 1, len(zd)
lines = open(path, 'rb').read()[:-2].split(b'\r\n')
assert len(lines) == 3, lines
w1, w2 = lines[0].decode('cp852'), lines[1].decode('cp852')
assert len(w1) == 200, w1
assert w1[8:24] == zd[0].nr_dowodu.strip().ljust(16)[:16], w1[8:24]
assert w1[119:149] == 'Zwrot towaru'.ljust(30), w1[119:149]
assert w1[196:200] == 'NNSK', w1[196:200]
assert w2[:8] == zd[0].data_dok.strftime('%Y%m%d'), w2[:8]
assert w2[11 + 7 * 12:] == 'FZ 81/2026'.ljust(15), w2
# The return of 1 x 10.00: its deduction elements and its third line's rate sums carry the
# net and the VAT given back with the sign of the return's stored totals (-10.00 and its VAT),
# so that the file's sums agree with the document's; the VAT that of the line's rate worked out
# from 10.00.
p = dbf.Table(d + '/POZYCJE.dbf', codepage='cp852')
p.open()
items = [r for r in p if not dbf.is_deleted(r) and r.odnosnik == zd[0].odnosnik]
assert len(items) == 1, len(items)
rate = {'S': 23, 'T': 8, 'O': 5, 'E': 0}[items[0].vat_symbol]
vat = round(10.00 * rate / 100 + 1e-9, 2)
el = [float(w2[11 + 12 * i:23 + 12 * i]) for i in range(7)]
assert abs(el[0] + el[1] + el[2] + 10.00) < 0.001 and max(el[:3]) <= 0, w2
assert abs(el[3] + el[4] + el[5] + vat) < 0.001 and max(el[3:6]) <= 0, w2
assert el[6] == 0, w2
w3 = lines[2].decode('cp852')
text = ('%4.1f' % rate).replace('.', ',')
assert w3 == text + '%12.2f' % -10.00 + text + '%12.2f' % -vat, w3
print('ok')
PY
)" || e2e_fail "the file of the return: $r"
close_and_leave
e2e_expect_end 0
echo "ok"
