# Shared steps of the scripts on dated items (sourced after e2e_lib.sh and e2e_setup): the
# invoice kind set to dated items, and the delivery date typed into the current line of a sales
# document's item browse.

data="$cfg/P0001"
PY=/usr/bin/python3
"$PY" -c 'import sys; sys.path.insert(0, "/usr/lib/python3/dist-packages"); import dbf' \
  2>/dev/null || { echo "python3-dbf missing: skipped"; exit 77; }

# The invoice kind with dated items and no header date (an outside writer, python3-dbf); the
# stock of each of the goods named written to $work/before.txt, one "goods quantity" a line.
dated_invoice_kind() {
  "$PY" - "$data" "$@" >"$work/before.txt" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
d = dbf.Table(sys.argv[1] + '/DOKUMENT.dbf', codepage='cp852')
d.open(dbf.READ_WRITE)
for r in d:
    if r.dokument == 'Fa ':
        with r:
            r.dostawa = 2
s = dbf.Table(sys.argv[1] + '/STAN_MAG.dbf', codepage='cp852')
s.open()
for m in sys.argv[2:]:
    print(m, sum(r.ilosc for r in s if not dbf.is_deleted(r) and r.filt == '11'
                 and r.material.strip() == m))
PY
}

# The current line's delivery date: the browse panned right to its last column, the date
# column, whose field takes the typed date $1.
date_line() {
  local n
  for ((n = 0; n < 16; n++)); do keys Right; done
  settled
  on_screen "Data dostawy" || e2e_fail "no delivery-date column"
  keys Enter
  settled
  type_text "$1"
  keys Enter
  settled
  for ((n = 0; n < 16; n++)); do keys Left; done
  settled
}

# A new sales document for AGRO15, its first line 3 of A000005 to be delivered on 20.12.2026;
# the item browse stays open on that line.
dated_sale_for_agro15() {
  open_new_document_menu
  keys Enter
  customer_agro15
  to_items
  add_line A000005 3
  date_line 20122026
}

# The delivery document's item browse, once its line shows $1 on the screen: the document saved
# from there with its header as proposed (later calls only wait a moment). Set before the save:
# delivered="".
delivery_saved_at() {
  local n shot
  [ -z "$delivered" ] || { sleep 0.2; return 0; }
  for ((n = 0; n < 40; n++)); do
    e2e_look
    if [[ $shot == *"Ctrl+F8-Struktura stawkowa,F6-Nagłówek,Ctrl+F2"* ]] &&
      [[ $shot == *"$1"* ]]; then
      settled
      delivered=1
      to_save_choice
      keys Enter
      return 0
    fi
    keys Enter
    settled
  done
  e2e_fail "the delivery document's items did not open"
}

# The sales document saved, its delivery documents made when the save offers them; the one that
# comes is saved as proposed by the script's own delivery step. Fails when none was offered.
save_with_delivery() {
  SAVE_ANSWERS=("Utworzyć dokumenty dostawy dla tego dokumentu?|T"
    "Enter-Potwierdzenie,PgUp-Początek okna,Esc-Rezygnacja|Enter"
    "F8-Formy płatności,Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja|C-w"
    "${SAVE_ANSWERS[@]}" "Ctrl+F8-Struktura stawkowa,F6-Nagłówek,Ctrl+F2|@delivery")
  save_invoice
  [ -n "$delivered" ] || e2e_fail "no delivery document was offered"
}
