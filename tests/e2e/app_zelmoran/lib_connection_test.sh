#!/usr/bin/env bash
# The scripts' kept tmux connection: every key reaches the program once and every look shows the
# screen as it stands, when an answer of the connection was left unread and when the connection
# ends while a key is under way.
set -euo pipefail
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
lib="$(cd "$(dirname "$0")" && pwd)/e2e_lib.sh"
outer="$(mktemp -d)"
trap 'rm -rf "$outer"' EXIT
unset ZEL_E2E_DEMO
export E2E_END_GRACE=1
# The stand-in program: shows how many keys it has read, and the last one.
cat >"$outer/counter" <<'EOF2'
#!/usr/bin/env bash
n=0
printf 'keys 0\n'
while IFS= read -rsn1 k; do
  n=$((n + 1))
  printf 'keys %d last %s\n' "$n" "$k"
done
EOF2
chmod +x "$outer/counter"

# An answer left unread on the connection (a command whose reader was stopped before it took
# its answer): the next looks show the screen as it stands, not an earlier one.
(
  source "$lib"
  e2e_setup "$outer/counter" /bin/true /bin/true
  e2e_start
  wait_for "keys 0"
  printf '%s\n' "display-message -p 'left unread'" >&"$e2e_ctl_w"
  keys b
  wait_for "keys 1 last b"
  keys c
  wait_for "keys 2 last c"
  e2e_look
  [[ $shot == *"keys 2 last c"* ]] || e2e_fail "a look showed an earlier screen: $shot"
  cursor_at | grep -qx '[0-9]* [0-9]*' || e2e_fail "the cursor's answer was another's: $(cursor_at)"
) || { echo "FAIL: an answer left unread"; exit 1; }

# The connection ends while a key is under way (its command taken and carried out, no answer
# given): the key is not sent a second time. A stand-in client carries the command out through a
# client of its own and ends without answering.
(
  source "$lib"
  e2e_setup "$outer/counter" /bin/true /bin/true
  e2e_start
  wait_for "keys 0"
  e2e_ctl_close
  mkfifo "$work/fake.in" "$work/fake.out"
  (
    IFS= read -r line
    eval "tmux -S \"\$sock\" ${line//;/\\;}" >/dev/null
  ) <"$work/fake.in" >"$work/fake.out" 2>/dev/null &
  e2e_ctl_pid=$!
  exec {e2e_ctl_w}<>"$work/fake.in" {e2e_ctl_r}<"$work/fake.out"
  keys d
  [ -z "$e2e_ctl_w" ] || e2e_fail "the ended connection is still taken as open"
  keys e
  wait_for "keys 2 last e"
  on_screen "keys 3" && e2e_fail "a key was sent twice: $(screen)"
  true
) || { echo "FAIL: the connection ended under a key"; exit 1; }
echo ok
