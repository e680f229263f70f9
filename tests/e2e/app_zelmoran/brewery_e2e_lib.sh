# Shared steps of the end-to-end scripts of the brewery's exchange (sourced after e2e_lib.sh).

# The brewery's FTP server on 127.0.0.1 for this run only: a real FTP server (Debian's
# python3-pyftpdlib; the script is skipped without it), login kp, password Tajne-1, serving the
# folder $work/server that the caller filled; and the transfer program put in the station's folder
# ($work/cwd, where the program is started) by the step run.sh installs it with. Sets `port`, and
# ends the server with the script.
start_brewery_ftp() {
  local i root
  root="$(cd "$(dirname "$0")/../../.." && pwd)"
  /usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null || { echo "no python3-pyftpdlib"; exit 77; }
  "$root/scripts/install_qxftp.sh" "$(cd "$(dirname "$prog")/.." && pwd)" "$work/cwd" ||
    e2e_fail "the transfer program could not be installed"
  [ -x "$work/cwd/FTP/QXFTP.exe" ] || e2e_fail "no transfer program in the station's folder"
  /usr/bin/python3 "$(dirname "$0")/real_ftp_server.py" "$work/server" kp "Tajne-1" \
    "$work/ftp.port" 200 </dev/null >"$work/ftp_server.log" 2>&1 &
  ftp_pid=$!
  trap 'rc=$?; kill "$ftp_pid" 2>/dev/null || true; e2e_cleanup "$rc"' EXIT
  for ((i = 0; i < 100; i++)); do [ -s "$work/ftp.port" ] && break; sleep 0.1; done
  port="$(cat "$work/ftp.port")"
  [ -n "$port" ] || e2e_fail "the FTP server did not start: $(cat "$work/ftp_server.log")"
}

# From the main menu: the menu of the exchange with the brewery ("Wprowadzanie", "Wymiana danych
# z Kompanią Piwowarską").
to_submenu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down
  keys Enter
  wait_for "Usuwanie dokumentów"
  keys End Up Up Up
  keys Enter
  wait_for "Parametry wymiany danych"
}

# From the exchange menu: back through "Wprowadzanie" to the main menu, and the program left.
leave_from_submenu() {
  keys Escape
  wait_gone "Parametry wymiany danych"
  keys Escape
  wait_gone "Usuwanie dokumentów"
  leave_program
}
