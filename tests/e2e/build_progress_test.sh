#!/usr/bin/env bash
# The build counter of run.sh keeps up with the build: a step's counter is on the terminal while
# the build still runs (its output pipe open, no more lines yet), not when the pipe is closed.
# Usage: build_progress_test.sh <scripts folder>
set -euo pipefail
work="$(mktemp -d)"
trap 'exec 3>&-; rm -rf "$work"' EXIT
mkfifo "$work/pipe"
"$1/build_progress.sh" <"$work/pipe" >"$work/out" &
exec 3>"$work/pipe"
printf '[1/381] Building CXX object a.o\n' >&3
for ((i = 0; i < 50; i++)); do
  grep -q '\[1/381\]' "$work/out" 2>/dev/null && break
  sleep 0.1
done
grep -q '\[1/381\]' "$work/out" || { echo "FAIL: the counter waits for more output"; exit 1; }
printf 'warning: something\n[2/381] Linking b\n' >&3
exec 3>&-
wait
[ "$(tr '\r' '\n' <"$work/out" | grep -c '^\[')" = 2 ] || { echo "FAIL: $(cat -v "$work/out")"; exit 1; }
echo ok
