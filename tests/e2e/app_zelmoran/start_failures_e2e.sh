#!/usr/bin/env bash
# Start-ups that cannot go on: each shows a message that names the problem, the program ends
# with code 1 without showing the main menu and without a sanitizer report, its reason left on
# the error output after the screen is given back and in the event log, and the data
# folder is left as it was (a damaged table keeps its bytes, a missing configuration folder is
# not created).
# Usage: start_failures_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

# The whole data folder: every file's name and checksum (the event logs and the station's
# memory of its last enterprise aside).
folder_state() {
  (cd "$work/c" && find . -type f ! -iname '*.log' ! -iname 'STACJA*.INI' -print0 |
    sort -z | xargs -0 -r sha256sum)
}

# expect_refused MESSAGE DETAIL SETTINGS...: the program run with the settings shows the
# message and the detail with it; Enter closes it and the program ends with code 1 before
# the main menu; the data folder is unchanged.
expect_refused() {
  local message="$1" detail="$2"
  shift 2
  local before
  before="$(folder_state)"
  e2e_start "$@"
  wait_for "$message"
  wait_for "$detail"
  for ((n = 0; n < 5; n++)); do
    [ -s "$work/rc.$S" ] && break
    if on_screen "$MAIN_MENU"; then e2e_fail "the main menu was shown ($message)"; fi
    keys Enter
    sleep 0.3
  done
  e2e_expect_end 1
  # The reason stays after the screen is given back, and in the event log.
  [[ $end_reason == *"$message"* ]] || e2e_fail "no reason on the error output: $end_reason"
  find "$work" -iname 'ZELMORAN.LOG' -exec grep -l "Koniec programu" {} + 2>/dev/null | grep -q . ||
    e2e_fail "no reason in the event log"
  [ "$(folder_state)" = "$before" ] || e2e_fail "the data folder changed ($message)"
}

expect_refused "Nie ma przedsiębiorstwa lub zakładu" "0009/1 !" \
  ZEL_OPERATOR=1 ZEL_PRZEDS=0009 ZEL_ZAKLAD=1
expect_refused "Nie ma przedsiębiorstwa lub zakładu" "../../1 !" \
  ZEL_OPERATOR=1 ZEL_PRZEDS=../.. ZEL_ZAKLAD=1
expect_refused "Nie ma aktywnego operatora" "9 !" \
  ZEL_OPERATOR=9 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1

# The system ends the program in its main menu (SIGTERM): the screen is given back and the
# reason said on the error output and in the event log.
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
pane="$(e2e_tmux list-panes -t "=$S:" -F '#{pane_pid}' | head -n 1)"
pid="$(pgrep -P "$pane" -f zelmoran | head -n 1)"
[ -n "$pid" ] || e2e_fail "no program under the pane"
kill -TERM "$pid"
e2e_expect_end 143
[[ $end_reason == *"zakończenie na żądanie systemu"* ]] || e2e_fail "no reason: $end_reason"
find "$work" -iname 'ZELMORAN.LOG' -exec grep -l "sygna" {} + 2>/dev/null | grep -q . ||
  e2e_fail "no reason of the signal in the event log"

# A damaged table of the start-up set.
headers="$(find "$cfg" -ipath '*/P0001/NAGLOWEK.dbf' | head -n 1)"
truncate -s 100 "$headers"
expect_refused "Nie można otworzyć zbioru danych !" "Plik NAGLOWEK.DBF w katalogu danych P0001 jest uszkodzony" \
  ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1

# The configuration folder missing altogether.
mv "$cfg" "$work/c/ELSEWHERE"
expect_refused "Nie ma przedsiębiorstwa lub zakładu" "0001/1 !" \
  ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
[ ! -e "$cfg" ] || e2e_fail "the missing configuration folder was created"
echo "ok"
