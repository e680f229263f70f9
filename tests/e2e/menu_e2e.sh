#!/usr/bin/env bash
# Starts the menu demo in a tmux pane, sees its title, opens a menu and an option, leaves both
# and checks that the program ended with exit code 0.
# Usage: menu_e2e.sh <program> <folder with demo.menu>
set -euo pipefail
prog="$1"
menus="$2"
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
# Our own server, whatever tmux the caller runs in.
unset TMUX TMUX_PANE

source "$(dirname "$0")/e2e_guard.sh"
work="$(mktemp -d)"
sock="$work/tmux.sock"
cleanup() {
  e2e_end_all "$sock" "$work"
  [ -z "${watchdog:-}" ] || kill "$watchdog" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE
e2e_watchdog "$sock" "$work"

# The program runs in a fresh server of our own (no user configuration); its exit code is
# written to a file, then the pane stays a moment so the last screen can be read.
printf '#!/usr/bin/env bash\nexport LANG=C.UTF-8 LC_ALL=C.UTF-8 ZEL_MENU_DIR="$2"\n"$1"\necho $? > "$3/rc"\nsleep 20\n' \
  > "$work/run.sh"
tmux -S "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
  bash "$work/run.sh" "$prog" "$menus" "$work"

screen() { tmux -S "$sock" capture-pane -p -t e2e; }
wait_for() {
  for _ in $(seq 1 100); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "not on the screen: $1"
  screen
  exit 1
}
keys() {
  tmux -S "$sock" send-keys -t e2e "$@"
  sleep 0.3
}

wait_for "System VORNA - program demonstracyjny"
wait_for "Pokaż"
# Two Escs typed ahead, read by the program together: the first leaves the menu, the second
# asks whether to end the work (not one Alt key that nothing answers).
keys Enter
wait_for "Okno pierwsze"
tmux -S "$sock" send-keys -t e2e Escape Escape
wait_for "Czy zakończyć pracę z programem ?"
keys N
for _ in $(seq 1 100); do
  screen | grep -qF "Czy zakończyć pracę z programem ?" || break
  sleep 0.1
done
keys Enter
wait_for "Okno pierwsze"
keys Enter
wait_for "Opcja numer 5"
keys Space
keys Down
keys Enter
wait_for "NIE_MA_PROCEDURY"
keys Enter
keys Escape
keys Escape
wait_for "Czy zakończyć pracę z programem ?"
keys T
for _ in $(seq 1 100); do
  [ -s "$work/rc" ] && break
  sleep 0.1
done
if [ ! -s "$work/rc" ]; then
  echo "the program did not end"
  screen
  exit 1
fi
rc="$(cat "$work/rc")"
if [ "$rc" != "0" ]; then
  echo "exit code $rc"
  screen
  exit 1
fi
echo "ok"
