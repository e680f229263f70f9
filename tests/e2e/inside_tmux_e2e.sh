#!/usr/bin/env bash
# An end-to-end script run from inside tmux, as a developer runs ./test.sh in a tmux window: the
# script given runs in a pane of an outer tmux server of this script's own, with the TMUX and
# TMUX_PANE of that pane in its environment, and must pass there as it does from a plain shell.
# Usage: inside_tmux_e2e.sh <script> <its arguments...>
set -euo pipefail
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
unset TMUX TMUX_PANE
source "$(dirname "$0")/e2e_guard.sh"
work="$(mktemp -d)"
outer="$work/outer.sock"
# The script inside ends with the outer server's pane, and its own server and program with it.
cleanup() {
  e2e_end_all "$outer" "$work"
  [ -z "${watchdog:-}" ] || kill "$watchdog" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP PIPE
e2e_watchdog "$outer" "$work"
{
  echo '#!/usr/bin/env bash'
  echo 'echo "$TMUX|$TMUX_PANE" >"$1/outer.env"'
  echo 'shift'
  echo 'bash "$@" >"$OUT_DIR/out" 2>&1'
  echo 'echo $? >"$OUT_DIR/rc.tmp" && mv "$OUT_DIR/rc.tmp" "$OUT_DIR/rc"'
  echo 'exec sleep 300'
} >"$work/run.sh"
env_args=()
for v in ZEL_E2E_DEMO TMPDIR ASAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!v:-}" ] && env_args+=("$v=${!v}")
done
tmux -S "$outer" -f /dev/null new-session -d -s outer -x 120 -y 40 \
  env OUT_DIR="$work" "${env_args[@]}" bash "$work/run.sh" "$work" "$@" \; \
  set-option -s exit-empty off
for ((i = 0; i < 1200; i++)); do
  [ -s "$work/rc" ] && break
  sleep 0.1
done
[ -s "$work/rc" ] || { echo "FAIL: the script did not end inside tmux"; cat "$work/out"; exit 1; }
IFS='|' read -r t p <"$work/outer.env"
[[ "$t" == "$outer"* && "$p" == %* ]] || { echo "FAIL: not run inside tmux ($t $p)"; exit 1; }
rc="$(cat "$work/rc")"
cat "$work/out"
[ "$rc" = 0 ] || { echo "FAIL: exit code $rc inside tmux"; exit 1; }
echo "ok inside tmux"
