#!/usr/bin/env bash
# Received e-invoices on a fresh demo folder as a new user meets them: a received FA(3) file
# (a purchase, tests/tax/ksef/received) laid in the enterprise's import folder
# (P0001/KSEF_XML/Import, where the outside receiver leaves what it fetches), then "KSeF",
# "E-faktury odebrane z KSeF", "Przegląd dokumentów i kopiowanie do ewidencji" straight away,
# the import parameters never opened: the demo's parameters are those of their screen saved as
# proposed, so the review reads the file and opens on the register, with no word of
# uninitialised parameters. An outside reader (python3-dbf) finds the file's row in KSEF_IMP.
# Usage: received_fresh_demo_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
unset ZEL_E2E_DEMO  # a fresh folder of our own
source "$(dirname "$0")/../app_zelmoran/e2e_lib.sh"
source "$(dirname "$0")/einvoice_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
received="$(cd "$(dirname "$0")/../../tax/ksef/received" && pwd)"
k1="5260250274-20260304-0102030405AB-01"

[ -d "$data/KSEF_XML/Import" ] || e2e_fail "the demo has no import folder"
"$PY" - "$data" "$received" "$k1" <<'PY'
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, src, k1 = sys.argv[1:4]
p = dbf.Table(os.path.join(data, '..', 'PRZEDS.dbf'), codepage='cp852')
p.open()
nip = ''.join(c for c in [r for r in p if r.przeds == '0001'][0].nip if c.isdigit())
p.close()
text = open(os.path.join(src, 'purchase1.xml'), encoding='utf-8').read()
text = text.replace('@BUYER@', nip).replace('@SELLER@', nip)
open(os.path.join(data, 'KSEF_XML', 'Import', k1 + '.xml'), 'w', encoding='utf-8').write(text)
PY

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_ksef_menu
wait_for "E-faktury odebrane z KSeF"
keys Down
keys Enter
wait_for "Opcje importu danych z KSeF"
keys Down
keys Enter
for _ in $(seq 100); do
  on_screen "Niezainicjowane parametry importu!" && e2e_fail "the demo's import is not ready: $(screen)"
  on_screen "Liczba zaimportowanych plików:" && break
  sleep 0.1
done
wait_for "Liczba zaimportowanych plików:            1"
on_screen "Liczba zapisanych dokumentów do bazy:     1" || e2e_fail "the file was not saved: $(screen)"
keys Enter
wait_for "Kopiowanie dokumentów zaimportowanych z KSeF"
keys Escape
register_left_to "Opcje importu danych z KSeF"
leave_import_options
back_to_main_menu
leave_program
e2e_expect_end 0

"$PY" - "$data" "$k1" <<'PY' || e2e_fail "the received e-invoice is not in the register"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, k1 = sys.argv[1:3]
t = dbf.Table(os.path.join(data, 'KSEF_IMP.dbf'), codepage='cp852')
t.open(dbf.READ_ONLY)
rows = [r for r in t if not dbf.is_deleted(r) and r.nr_ksef.strip() == k1]
assert len(rows) == 1, len(rows)
print('received', rows[0].nr_dowodu.strip())
PY
echo "ok"
