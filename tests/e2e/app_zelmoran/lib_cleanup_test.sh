#!/usr/bin/env bash
# The helpers of the end-to-end scripts leave no program running, whichever way a script ends: a
# check failing midway, a second start on the same tmux screen, the script killed outright (its
# watchdog). The program here is a stand-in that ignores the end and the terminal's close
# (SIGTERM, SIGHUP), as a program stuck in its end does: it must be gone all the same.
# Usage: lib_cleanup_test.sh [CTEST]: with CTEST, a script is also run by it and stopped at its
# timeout, as in a test run.
set -euo pipefail
ctest_command="${1:-}"
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
lib="$(cd "$(dirname "$0")" && pwd)/e2e_lib.sh"
outer="$(mktemp -d)"
started=()
works=()
# What this test started and is still running (its command line names the test's folder), and
# what the scripts CTest stopped left when the check of it fails.
cleanup() {
  local pid w
  for pid in "${started[@]}"; do
    if tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF "$outer"; then
      kill -KILL "$pid" 2>/dev/null || true
    fi
  done
  for w in "${works[@]}"; do
    (source "$(dirname "$lib")/../e2e_guard.sh" && E2E_END_GRACE=1 e2e_end_all "$w/tmux.sock" "$w")
  done
  rm -rf "$outer"
}
trap cleanup EXIT
unset ZEL_E2E_DEMO
export E2E_END_GRACE=1
# The stand-in notes its process in STUCK_DIR (one file a start) and waits.
cat >"$outer/stuck" <<'EOF'
#!/usr/bin/env bash
trap '' TERM HUP
echo $$ >"$STUCK_DIR/pid.$$"
exec -a "stuck-$STUCK_DIR" sleep 600
EOF
chmod +x "$outer/stuck"

# The process of the stand-in's start number N (1 the first), once it has noted itself.
stand_in() {
  local i f
  for ((i = 0; i < 200; i++)); do
    f="$(ls -tr "$outer"/pid.* 2>/dev/null | sed -n "${1}p")"
    if [ -n "$f" ]; then cat "$f"; return 0; fi
    command sleep 0.05
  done
  echo "FAIL: the stand-in did not start ($1)" >&2
  exit 1
}

# Whether the process has ended (gone, or a zombie waiting to be reaped), within SECONDS (5 by
# default).
ended() {
  local i st
  for ((i = 0; i < ${2:-5} * 20; i++)); do
    st="$(ps -o stat= -p "$1" 2>/dev/null || true)"
    [[ -z "$st" || "$st" == Z* ]] && return 0
    command sleep 0.05
  done
  return 1
}

# A check failing midway: the script ends through e2e_fail with the program running.
(
  source "$lib"
  e2e_setup "$outer/stuck" /bin/true /bin/true
  e2e_start "STUCK_DIR=$outer"
  stand_in 1 >/dev/null
  e2e_fail "a check fails midway" >/dev/null
) && { echo "FAIL: the failing script ended with 0"; exit 1; }
pid="$(stand_in 1)"
started+=("$pid")
ended "$pid" || { echo "FAIL: the program outlived the failing script"; exit 1; }

# A start on another tmux screen leaves the first program running (its name "b" the start of
# the windows' name, "bash", which a target naming no such screen would stand for); a second
# start on the first screen ends it before the new one starts; the script's end ends the others.
rm -f "$outer"/pid.*
(
  source "$lib"
  e2e_setup "$outer/stuck" /bin/true /bin/true
  e2e_start "STUCK_DIR=$outer"
  first="$(stand_in 1)"
  echo "$first" >"$outer/first"
  S=b
  e2e_start "STUCK_DIR=$outer"
  stand_in 2 >/dev/null
  ! ended "$first" 1 || { echo "FAIL: a start on another screen ended the first program"; exit 1; }
  S=e2e
  e2e_start "STUCK_DIR=$outer"
  ended "$first" || { echo "FAIL: the first program outlived the second start"; exit 1; }
  stand_in 3 >/dev/null
)
started+=("$(cat "$outer/first")" "$(stand_in 2)" "$(stand_in 3)")
for n in 2 3; do
  ended "$(stand_in "$n")" || { echo "FAIL: a program outlived the script ($n)"; exit 1; }
done

# The script killed outright (no exit trap runs): its watchdog ends the program and removes the
# work folder.
rm -f "$outer"/pid.*
bash -c '
  source "$1"
  e2e_setup "$2/stuck" /bin/true /bin/true
  e2e_start "STUCK_DIR=$2"
  echo "$work" >"$2/work"
  sleep 600
' killed "$lib" "$outer" >/dev/null 2>&1 &
script=$!
started+=("$script")
pid="$(stand_in 1)"
started+=("$pid")
for ((i = 0; i < 100; i++)); do
  [ -s "$outer/work" ] && break
  command sleep 0.05
done
kill -KILL "$script"
wait "$script" 2>/dev/null || true
ended "$pid" 15 || { echo "FAIL: the program outlived the killed script"; exit 1; }
work="$(cat "$outer/work")"
for ((i = 0; i < 100; i++)); do
  [ -e "$work" ] || break
  command sleep 0.05
done
[ ! -e "$work" ] || { echo "FAIL: the killed script's work folder was left"; exit 1; }

# The script stopped by CTest at its timeout: CTest kills the script and every process below it
# (the script's own children, a watchdog among them), but not the tmux server, which left the
# script's processes when it started, nor the programs of its panes. Nothing of the script's is
# left running afterwards (no program, no tmux server on its socket, no watchdog) and its work
# folder is gone; also when the socket is gone first (as a test run removes its temporary folder
# at its end).
if [ -n "$ctest_command" ]; then
  for way in killed "socket removed"; do
    rm -f "$outer"/pid.* "$outer/work"
    run="$outer/ctest"
    rm -rf "$run"
    mkdir -p "$run"
    remove=:
    [ "$way" = killed ] || remove='rm -f "$sock"'
    {
      printf 'source %q\n' "$lib"
      printf 'e2e_setup %q /bin/true /bin/true\n' "$outer/stuck"
      printf 'e2e_start %q\n' "STUCK_DIR=$outer"
      printf 'echo "$work" >%q\n' "$outer/work"
      # A second screen, as a script that drives two stations has.
      echo 'S=b'
      printf 'e2e_start %q\n' "STUCK_DIR=$outer"
      printf 'until [ "$(ls %q/pid.* 2>/dev/null | wc -l)" -ge 2 ]; do command sleep 0.05; done\n' \
        "$outer"
      echo "$remove"
      echo 'command sleep 600'
    } >"$run/script.sh"
    {
      printf 'add_test(stopped bash "%s")\n' "$run/script.sh"
      echo 'set_tests_properties(stopped PROPERTIES TIMEOUT 5)'
    } >"$run/CTestTestfile.cmake"
    if (cd "$run" && "$ctest_command" >"$run/out" 2>&1); then
      echo "FAIL: the stopped script passed ($way)"
      cat "$run/out"
      exit 1
    fi
    grep -q Timeout "$run/out" || {
      echo "FAIL: CTest did not stop the script ($way)"
      cat "$run/out"
      exit 1
    }
    work="$(cat "$outer/work")"
    works+=("$work")
    first="$(stand_in 1)"
    second="$(stand_in 2)"
    started+=("$first" "$second")
    for pid in "$first" "$second"; do
      ended "$pid" 15 || { echo "FAIL: a program outlived the script CTest stopped ($way)"; exit 1; }
    done
    # What else names the script's work folder: the tmux server (its socket on its command
    # line) and the watchdog (its arguments).
    left=
    for ((i = 0; i < 100; i++)); do
      left="$(pgrep -f -- "$work" || true)"
      [ -z "$left" ] && [ ! -e "$work" ] && break
      command sleep 0.1
    done
    if [ -n "$left" ]; then
      echo "FAIL: left running after CTest stopped the script ($way):"
      ps -o pid=,args= -p "$(echo $left | tr ' ' ,)" || true
      exit 1
    fi
    [ ! -e "$work" ] || { echo "FAIL: the stopped script's work folder was left ($way)"; exit 1; }
  done
fi
echo ok
