#!/usr/bin/env bash
# The brewery exchange on a fresh demo folder ("Wprowadzanie", "Wymiana danych z Kompanią
# Piwowarską"): its settings filled through the parameter menu (the FTP server started on
# 127.0.0.1 by this script, its login and password, the branches marked, warehouse 1 marked, the
# settings saved), then the branches file ODDZIALY.csv written and sent through the transfer
# program to the server's REPORTS folder. An outside reader (python3) then finds the file in the
# exchange folder and on the server alike, one line per branch and warehouse as the branch and
# warehouse tables hold them, and the settings file holding no password in the clear.
# Usage: brewery_exchange_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3
[ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"
qxftp="$(cd "$(dirname "$prog")/../exchange" && pwd)/qxftp"
[ -x "$qxftp" ] || e2e_fail "no transfer program at $qxftp"

# The warehouses of the demo's branch 1 get their addresses (the file names them).
"$PY" - "$data" "$cfg" <<'PY' || e2e_fail "the warehouse addresses could not be written"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
for folder in sys.argv[1:]:
    for f in os.listdir(folder):
        if f.upper() == 'ID_MAGAZ.DBF':
            t = dbf.Table(os.path.join(folder, f), codepage='cp852')
            t.open(dbf.READ_WRITE)
            for r in t:
                with r:
                    r.adres_mag = 'Poznan, ul. Magazynowa %d' % r.magazyn
PY

# The brewery's FTP server, for this run only.
mkdir -p "$work/server/REPORTS" "$work/server/ORDERS" "$work/cwd/FTP"
cp "$qxftp" "$work/cwd/FTP/QXFTP.exe"
/usr/bin/python3 "$(dirname "$0")/../../exchange/brewery/ftp_server.py" "$work/server" kp "Tajne-1" \
  "$work/ftp.port" 200 </dev/null >/dev/null 2>&1 &
ftp_pid=$!
trap 'kill "$ftp_pid" 2>/dev/null || true; e2e_cleanup' EXIT
for ((i = 0; i < 100; i++)); do [ -s "$work/ftp.port" ] && break; sleep 0.1; done
port="$(cat "$work/ftp.port")"

to_submenu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down
  keys Enter
  wait_for "Usuwanie dokumentów"
  keys End Up Up Up
  keys Enter
  wait_for "Parametry wymiany danych"
}
# Answers a closing note of a screen when the station's question level shows one.
note_if() {
  settled
  if on_screen "$1"; then keys Enter; wait_gone "$1"; fi
}

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
to_submenu
keys End
keys Enter
wait_for "Parametry FTP i katalogu z plikami"
# The location: the FTP server, its address, login, password and port.
keys Enter
wait_for "Parametry lokalizacji wymiany danych Vorna - KP"
keys Space
wait_for " FTP "
keys Down
type_text "127.0.0.1"
keys Down
type_text "kp"
keys Down
type_text "Tajne-1"
keys Down
type_text "$port"
keys Down
keys C-w
note_if "Parametry są zapamiętane !"
wait_gone "Parametry lokalizacji wymiany danych Vorna - KP"
# The branches: all marked.
wait_for "Definicja oddziałów"
keys Enter
wait_for "Wybierz elementy"
keys +
settled
keys Enter
wait_gone "Wybierz elementy"
# The warehouses: the first one marked.
keys Enter
wait_for "Magazyny"
keys Space
keys C-w
wait_gone "═Magazyny═"
# Saved.
keys End
keys Enter
wait_for "Chcesz zapisać parametry ?"
keys T
note_if "Parametry zostały zapisane !"
wait_for "Parametry wymiany danych"
# The branches file, written and sent.
keys Home
keys Enter
for ((i = 0; i < 200; i++)); do
  on_screen "Tworzenie pliku ODDZIALY.csv zakończyło się" && break
  if on_screen "Czy chcesz przeglądać zbiór z opisem błędu ?"; then
    e2e_fail "the transfer failed: $(cat "$work/cwd/FTP/LOGS/QXFTP.ERR" 2>/dev/null); $(cat "$work/cwd/FTP/qxFTP.ini" | grep -v Haslo)"
  fi
  sleep 0.1
done
on_screen "zakończyło się powodzeniem!" || e2e_fail "the branches file was not made and sent"
keys Enter
settled
keys Escape
wait_gone "Parametry wymiany danych"
keys Escape
wait_gone "Usuwanie dokumentów"
leave_program
e2e_expect_end 0

"$PY" - "$data" "$cfg" "$work/cwd/ODDZIALY.csv" "$work/server/REPORTS/ODDZIALY.csv" <<'PY' || e2e_fail "the branches file is not as the tables say"
import os, sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, cfg, local, sent = sys.argv[1:5]
def table(name):
    for folder in (data, cfg):
        for f in os.listdir(folder):
            if f.upper() == name + '.DBF':
                t = dbf.Table(os.path.join(folder, f), codepage='cp852')
                t.open()
                return [r for r in t if not dbf.is_deleted(r)]
    return []
a = open(local, 'rb').read()
b = open(sent, 'rb').read()
assert a == b, 'the file sent differs from the file written'
lines = a.decode('cp852').split('\r\n')
assert lines[-1] == '' and lines[0] == '"ID_ODDZIAL","NAZWA_ODDZIALU","ADRES_ODDZIALU","ID_MAGAZYN","NAZWA_MAGAZYNU","ADRES_MAGAZYNU","TYP_MAG"', lines[0]
z = [r for r in table('ZAKLAD') if r.przeds == '0001' and r.zaklad == '1'][0]
m = sorted((r for r in table('ID_MAGAZ') if r.przeds == '0001' and r.zaklad == '1'), key=lambda r: r.magazyn)[0]
kod = z.kod.strip().replace('-', '')
want = '"1","%s","%s %s-%s %s %s","%d","%s","%s","True"' % (
    z.nazwa.strip().replace('"', '""')[:50].strip(), z.miasto.strip(), kod[:2], kod[2:5], z.ulica.strip(),
    z.nr_d.strip(), m.magazyn, m.nazwa_mag.strip(), m.adres_mag.strip())
assert lines[1:-1] == [want], (lines[1:-1], want)
for f in os.listdir(os.path.join(data, 'KP')):
    assert b'Tajne-1' not in open(os.path.join(data, 'KP', f), 'rb').read(), f
PY
echo "brewery exchange: OK"
