#!/usr/bin/env bash
# A downloaded QR certificate whose name fills the register's 40-character name, on a fresh demo
# folder in tmux: its file name with ".crt" is wider than the pick list's column, and beside it
# in the download folder stands a certificate whose name is the cut row without its last four
# characters. F3 in the editor of a new entry: the list's rows fit the screen with each file's
# time whole (the name's column gives way). The long one chosen: it is the one copied into the
# environment's certificate folder, its whole name comes into the field and is saved. An outside
# reader (python3-dbf) finds the entry under the whole name, and only its files copied.
# Usage: qr_certificate_long_name_e2e.sh <zelmoran> <brelstan> <app_memcheck|none>
set -euo pipefail
unset ZEL_E2E_DEMO  # a fresh folder of our own
source "$(dirname "$0")/../app_zelmoran/e2e_lib.sh"
source "$(dirname "$0")/einvoice_lib.sh"
e2e_setup "$@"
PY=/usr/bin/python3

enterprise_in_test_environment "$cfg"
downloads="$work/pobrane"
mkdir -p "$downloads"
long="certyfikat-firmy-kowalski-2026-abcdefghi"   # 40 characters
other="certyfikat-firmy-kowalski-2026-abcde"      # the row cut to 40, less its last four
printf 'DLUGI\n' >"$downloads/$long.crt"
printf 'KLUCZ-DLUGI\n' >"$downloads/$long.key"
printf 'INNY\n' >"$downloads/$other.crt"
printf 'KLUCZ-INNY\n' >"$downloads/$other.key"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
downloaded_certificates_listed "$downloads" "Wybór certyfikatu do skopiowania"
wait_for "${other:0:30}"
rows="$(screen | grep -c -E "${other:0:30}[^│]*│ +[0-9]+ │ [0-9.]{10} │ [0-9]{2}:[0-9]{2}:[0-9]{2} +║" || true)"
[[ "$rows" == 2 ]] || e2e_fail "the rows' times are not shown whole: $(screen)"
keys Down    # the long one: its row, cut to the column, sorts after the other's
copy_certificate_and_save "$long"
back_to_main_menu
leave_program
e2e_expect_end 0

"$PY" - "$cfg" "$work/cwd/KSEF/QRCERTY/TEST" "$long" "$other" <<'PY' || e2e_fail "the certificate entry or its files are wrong"
import glob, os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
folder, long, other = sys.argv[2], sys.argv[3], sys.argv[4]
assert open(folder + '/' + long + '.crt').read() == 'DLUGI\n'
assert open(folder + '/' + long + '.pem').read() == 'KLUCZ-DLUGI\n'
assert not os.path.exists(folder + '/' + other + '.crt'), 'the other certificate copied'
assert not os.path.exists(folder + '/' + other + '.pem'), 'the other key copied'
paths = glob.glob(sys.argv[1] + '/P0001/CERTYQR.dbf')
assert len(paths) == 1, paths
t = dbf.Table(paths[0], codepage='cp852')
t.open()
rows = [r for r in t if not dbf.is_deleted(r)]
assert len(rows) == 1, len(rows)
assert rows[0].cert.strip() == long, rows[0].cert
PY
echo "OK"
