#!/usr/bin/env bash
# QR certificates end to end, on a fresh demo folder in tmux: the enterprise works in the test
# environment; the certificate register (menu KSeF, third entry) is empty, so a new entry is
# offered; in the editor F3 copies a certificate downloaded from KSeF (.crt and .key in a folder
# typed by the operator) into the environment's certificate folder, the name comes into the
# field, a password is typed and the entry saved. An outside reader (python3-dbf) finds the
# entry with the password enciphered, marked the operator's default, and both files copied.
# Usage: qr_certificates_e2e.sh <zelmoran> <brelstan> <app_memcheck|none>
set -euo pipefail
unset ZEL_E2E_DEMO  # a fresh folder of our own
source "$(dirname "$0")/../app_zelmoran/e2e_lib.sh"
source "$(dirname "$0")/einvoice_lib.sh"
e2e_setup "$@"
PY=/usr/bin/python3

enterprise_in_test_environment "$cfg"
downloads="$work/pobrane"
mkdir -p "$downloads"
printf 'CERTYFIKAT\n' >"$downloads/firma-2026.crt"
printf 'KLUCZ\n' >"$downloads/firma-2026.key"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
downloaded_certificates_listed "$downloads" "firma-2026.crt"
copy_certificate_and_save "firma-2026"
back_to_main_menu
leave_program
e2e_expect_end 0

"$PY" - "$cfg" "$work/cwd/KSEF/QRCERTY/TEST" <<'PY' || e2e_fail "the certificate entry or its files are wrong"
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
folder = sys.argv[2]
assert open(folder + '/firma-2026.crt').read() == 'CERTYFIKAT\n'
assert open(folder + '/firma-2026.pem').read() == 'KLUCZ\n'
paths = glob.glob(sys.argv[1] + '/P0001/CERTYQR.dbf')
assert len(paths) == 1, paths
t = dbf.Table(paths[0], codepage='cp852')
t.open()
rows = [r for r in t if not dbf.is_deleted(r)]
assert len(rows) == 1, len(rows)
r = rows[0]
assert r.cert.strip() == 'firma-2026', r.cert
assert r.srod.strip() == 'T', r.srod
assert r.dom.strip() == '*', r.dom
assert r.haslo.strip() and 'tajne' not in r.haslo, r.haslo
PY
echo "OK"
