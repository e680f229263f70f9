#!/usr/bin/env bash
# The program on a demo data folder in a tmux pane: its title and main menu, the system
# parameters screen opened from the menu, the goods-code picture changed and saved with
# Ctrl+W, the menu left; exit code 0 and the new value in the parameter memory file.
# Usage: app_zelmoran_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
prog="$1"
brelstan="$2"
memcheck="$3"
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

sock="zel-app-e2e-$$"
work="$(mktemp -d)"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/c/LUMA_WRK" "$work/cwd"
ZEL_DRIVE_C="$work/c" "$brelstan" --demo 'C:\LUMA_WRK' >/dev/null

cat > "$work/run.sh" <<'RUN'
#!/usr/bin/env bash
export LANG=C.UTF-8 LC_ALL=C.UTF-8
export ZEL_DRIVE_C="$2/c" ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_OPERATOR=Magazynier
cd "$2/cwd"
"$1" 'C:\LUMA_WRK'
echo $? > "$2/rc"
sleep 20
RUN
tmux -L "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 bash "$work/run.sh" "$prog" "$work"

screen() { tmux -L "$sock" capture-pane -p -t e2e; }
wait_for() {
  for _ in $(seq 1 150); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "not on the screen: $1"
  screen
  exit 1
}
keys() {
  tmux -L "$sock" send-keys -t e2e "$@"
  sleep 0.3
}

wait_for "System VORNA - program ZELMORAN"
wait_for "Parametry"
keys Enter
wait_for "Parametry systemowe"
keys Enter
wait_for "Format skrótu przedmiotu obrotu"
keys Down
keys C-y
keys -l "XX99"
keys C-w
wait_for "Parametry systemowe"
keys Escape
keys Escape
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

file="$(find "$work/c" -iname 'SP00011.xpf' | head -n 1)"
if [ -z "$file" ]; then
  echo "no parameter file"
  exit 1
fi
got="$("$memcheck" "$file" sp_pict)"
if [ "$got" != "XX99" ]; then
  echo "sp_pict in $file is \"$got\""
  exit 1
fi
echo "ok"
