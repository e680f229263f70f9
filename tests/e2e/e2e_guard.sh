# The end of what an end-to-end script started in its tmux server (sourced, not run): the
# programs of its panes, the server, its work folder, however the script ends. Its exit trap
# calls e2e_end_all; a kill that runs no trap is met by its watchdog (e2e_watchdog).

# e2e_end_groups PGID...: waits until the process groups given (the panes' programs, each
# pane a group of its own) are gone, $E2E_END_GRACE seconds at most (10 by default: a program
# gives itself some seconds to say why it ends), then kills what is left of them. A program
# outlives its pane's shell and the tmux server while it ends: it is looked for by its group.
e2e_end_groups() {
  local pgid left i alive
  for ((i = 0; i < ${E2E_END_GRACE:-10} * 20; i++)); do
    # A group with no member left at all is gone (kill -0 to the group, no program run); while
    # a group has members, ps tells (every fifth look) whether they are only zombies, members
    # that have ended but are not yet reaped, which are gone already.
    alive=0
    for pgid in "$@"; do
      if kill -0 -- "-$pgid" 2>/dev/null; then
        alive=1
        break
      fi
    done
    ((alive)) || return 0
    if ((i % 5 == 4)); then
      left="$(ps -e -o pgid=,stat= 2>/dev/null | awk -v groups=" $* " \
        'index(groups, " " $1 " ") && $2 !~ /^Z/ { n++ } END { print n + 0 }')"
      ((left)) || return 0
    fi
    e2e_nap 0.05
  done
  for pgid in "$@"; do kill -KILL -- "-$pgid" 2>/dev/null || true; done
}

# e2e_nap SECONDS: a pause without a program run (a wait on the script's pause pipe, $pause_fd,
# that nothing writes to), or sleep where there is no such pipe.
e2e_nap() {
  if [ -n "${pause_fd:-}" ]; then
    read -r -t "$1" -u "$pause_fd" _ || true
  else
    command sleep "$1"
  fi
}

# Ends the programs of every pane, the tmux server, and (unless $3 is "keep") removes the work
# folder (copied first to $E2E_KEEP when that is set, to look into) once the programs are gone.
# The panes are asked of the server, and found without it too (its socket removed with the
# test run's temporary folder, or the server not answering): a pane's processes carry the
# server's socket in their environment (TMUX), the server carries it on its command line.
e2e_end_all() {
  local sock="$1" work="$2" pid f pids groups servers
  pids="$(tmux -S "$sock" list-panes -a -F '#{pane_pid}' 2>/dev/null || true)"
  for f in $(grep -lsaF -- "TMUX=$sock," /proc/[0-9]*/environ); do
    f="${f#/proc/}"
    pids+=" $(e2e_group "${f%/environ}")"
  done
  for f in $(grep -lsaF -- "$sock" /proc/[0-9]*/cmdline); do
    f="${f#/proc/}"
    pid="${f%/cmdline}"
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "tmux: server" ] && servers+=" $pid"
  done
  # shellcheck disable=SC2086 # one process a word
  groups="$(printf '%s\n' $pids | sort -un | tr '\n' ' ')"
  for pid in $groups; do
    kill -TERM -- "-$pid" 2>/dev/null || true
  done
  tmux -S "$sock" kill-server 2>/dev/null || true
  for pid in ${servers:-}; do kill -TERM "$pid" 2>/dev/null || true; done
  # shellcheck disable=SC2086 # one group a word (the server leads a group of its own)
  e2e_end_groups $groups ${servers:-}
  [ "${3:-}" = keep ] && return 0
  [ -n "${E2E_KEEP:-}" ] && cp -a "$work" "$E2E_KEEP"
  rm -rf "$work"
}

# e2e_group PID: the process group of the process, nothing when it is gone.
e2e_group() {
  local s
  { read -r s <"/proc/$1/stat"; } 2>/dev/null || return 0
  s="${s##*) }"
  # shellcheck disable=SC2086 # the fields after the name
  set -- $s
  echo "$3"
}

# e2e_started_is PID STARTED: the process PID is the one that started at STARTED (e2e_started).
e2e_started_is() {
  local s want="$2"
  { read -r s <"/proc/$1/stat"; } 2>/dev/null || return 1
  s="${s##*) }"
  # shellcheck disable=SC2086 # the fields after the name
  set -- $s
  [ "${20}" = "$want" ]
}

# e2e_started PID: when the process started (in clock ticks since the boot), nothing when it is
# gone; a process that took its number afterwards started later.
e2e_started() {
  local s
  { read -r s <"/proc/$1/stat"; } 2>/dev/null || return 0
  s="${s##*) }"
  # shellcheck disable=SC2086 # the fields after the name
  set -- $s
  echo "${20}"
}

# e2e_watchdog SOCK WORK: a watchdog that outlives the script (in $watchdog): when the script
# is killed without running its exit trap, it ends what the script started on the tmux server
# of SOCK and removes WORK. A test runner's timeout kills the script with SIGKILL, and CTest
# kills every process below it too: the watchdog is started by a subshell that ends at once, so
# that it belongs to no process of the script's, and under setsid apart from its process group.
# It holds none of the script's output open.
e2e_watchdog() {
  local started
  started="$(e2e_started $$)"
  watchdog="$(
    setsid bash -c "$(declare -f e2e_end_all e2e_end_groups e2e_nap e2e_group e2e_started \
      e2e_started_is)"'
      exec {pause_fd}<> <(:)
      while e2e_started_is "$1" "$2"; do e2e_nap 0.5; done
      e2e_end_all "$3" "$4"' e2e-watchdog "$$" "$started" "$1" "$2" </dev/null >/dev/null 2>&1 &
    echo $!
  )"
}
