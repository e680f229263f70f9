# Shared helpers of the program's end-to-end scripts (sourced, not run).
#
# The program runs in a tmux server of our own (no user configuration) on an 80x25 pane, on a
# demo data folder made by brelstan in a fresh temporary folder, or copied there from the one
# made once for the test run (ZEL_E2E_DEMO, see demo_template.sh). Its exit code and its error
# output (the sanitizers' reports among them) go to files of that folder. Every wait is a
# bounded poll of the screen; the programs, the tmux server and the folder are removed on every
# way out of the script, a kill that gives it no chance to clean up included (e2e_watchdog).
#
# A script sources this file and calls e2e_setup with its own arguments: the program, brelstan
# and app_memcheck. Several programs may run at once, one per tmux terminal group: S names the
# group the helpers act on ("e2e" by default).
S=e2e
# A caller inside tmux (its TMUX names another server, its TMUX_PANE a pane there) hands
# nothing of that server to ours: the variables go before the first tmux command.
unset TMUX TMUX_PANE

e2e_fail() {
  echo "FAIL: $*"
  if [ -n "${sock:-}" ] && tmux -S "$sock" has-session -t "=$S" 2>/dev/null; then
    echo "--- screen ($S)"
    screen
  fi
  for f in "$work"/stderr.*; do
    if [ -s "$f" ]; then
      echo "--- error output of the program (${f##*.})"
      head -c 20000 "$f"
    fi
  done
  exit 1
}

# The end of the panes' programs, the tmux server and the work folder (e2e_end_all), also when
# the script is killed (e2e_watchdog).
# The folder of this file, also of the outside readers' shared module (dbf_tables.py).
E2E_PYLIB="$PWD"
[[ "${BASH_SOURCE[0]}" != */* ]] || E2E_PYLIB="$(cd "${BASH_SOURCE[0]%/*}" && pwd)"
source "${E2E_PYLIB%/*}/e2e_guard.sh"

# The ledger check of the data folder (ledger_check.py): the folder as the program's first
# run found it against the folder the script left, once the programs are gone. It runs when the script ends
# well (status 0) and E2E_LEDGER is not 0. A script that cannot hold a rule names it, with
# why, in one line of E2E_LEDGER_SKIP ("rule: why"; one line a rule); one that works in
# another enterprise or branch than 0001 branch 1 names them in E2E_LEDGER_SCOPE ("0001 2").
# A violation fails the script.
E2E_LEDGER_CHECK="${E2E_PYLIB%/*}/ledger_check.py"
e2e_ledger_check() {
  local args=() line out
  [ "${E2E_LEDGER:-1}" != 0 ] && [ -d "${ledger_before:-}" ] && [ -d "$work/c/LUMA_WRK" ] ||
    return 0
  while IFS= read -r line; do
    [ -n "$line" ] && args+=(--skip "${line%%:*}")
  done <<<"${E2E_LEDGER_SKIP:-}"
  # shellcheck disable=SC2206 # enterprise and branch, two words
  [ -n "${E2E_LEDGER_SCOPE:-}" ] && args+=(--scope ${E2E_LEDGER_SCOPE})
  if ! out="$(PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 "$E2E_LEDGER_CHECK" "${args[@]}" \
    "$ledger_before/LUMA_WRK" "$work/c/LUMA_WRK" 2>&1)"; then
    echo "FAIL: the ledger check of the data folder:"
    echo "$out"
    return 1
  fi
}

# e2e_cleanup [STATUS]: the exit trap (STATUS the script's, when a trap of its own ran first).
e2e_cleanup() {
  local rc="${1:-$?}"
  e2e_end_all "$sock" "$work" keep
  if [ "$rc" = 0 ] && ! e2e_ledger_check; then rc=1; fi
  [ -n "${E2E_KEEP:-}" ] && cp -a "$work" "$E2E_KEEP"; rm -rf "$work"
  [ -n "${watchdog:-}" ] && kill "$watchdog" 2>/dev/null
  [ "$rc" = 0 ] || exit "$rc"
}

# e2e_setup PROGRAM BRELSTAN MEMCHECK: checks tmux (skip code 77 without it), makes the work
# folder and the demo data folder (a copy of $ZEL_E2E_DEMO when set).
e2e_setup() {
  prog="$1"
  brelstan="$2"
  memcheck="$3"
  # The stand-in of the cash registers' link programs, built beside the tests: a script installs
  # it in the fiscal folder under a register family's program name.
  local prog_dir=.
  [[ "$prog" != */* ]] || prog_dir="${prog%/*}"
  E2E_REGISTER_LINK="$(cd "$prog_dir/.." && pwd)/tests/register_link"
  command -v tmux >/dev/null || {
    echo "tmux is not installed"
    exit 77
  }
  work="$(mktemp -d)"
  sock="$work/tmux.sock" # the server's socket goes with the work folder
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM HUP PIPE
  e2e_watchdog "$sock" "$work"
  mkdir -p "$work/cwd"
  # The pauses of the script wait on this pipe (see sleep below).
  mkfifo "$work/pause"
  exec {pause_fd}<>"$work/pause"
  local today made_on=""
  printf -v today '%(%F)T' -1
  [ -z "${ZEL_E2E_DEMO:-}" ] || [ ! -f "$ZEL_E2E_DEMO/made_on" ] || read -r made_on <"$ZEL_E2E_DEMO/made_on"
  if [ -n "${ZEL_E2E_DEMO:-}" ] && [ "$made_on" = "$today" ]; then
    # A copy of the demo folder made once for the run (demo_template.sh), made today.
    [ -d "$ZEL_E2E_DEMO/c/LUMA_WRK" ] || e2e_fail "no demo folder in $ZEL_E2E_DEMO"
    cp -a "$ZEL_E2E_DEMO/c" "$work/c"
  elif [ -n "${ZEL_E2E_DEMO:-}" ] && [ ! -d "$ZEL_E2E_DEMO/c/LUMA_WRK" ]; then
    e2e_fail "no demo folder in $ZEL_E2E_DEMO"
  else
    # No demo folder made for the run, or one made on another day: the script's own.
    mkdir -p "$work/c/LUMA_WRK"
    ZEL_DRIVE_C="$work/c" "$brelstan" --demo 'C:\LUMA_WRK' >"$work/brelstan.out" 2>&1 ||
      e2e_fail "brelstan --demo: $(cat "$work/brelstan.out")"
  fi
  cfg="$work/c/LUMA_WRK"
  # The folder as the program's first run finds it (what the script puts in place before
  # that is its own), for the ledger check at the script's end: taken by e2e_start.
  ledger_before=""
  # The station's work folder (station 7): printouts to a file and the generators' settings.
  rep="$cfg/STACJA07"
}

# From the main menu: a new group of the goods group register (Ins beside the demo's drinks
# group; an empty register offers one itself), saved as NAME with the discount DISCOUNT; the
# generator (F2) assigns every goods item of the branch to it, its run report on the screen; the
# register is left for the main menu.
goods_group_of_all_goods() {
  local n
  wait_for "$MAIN_MENU"
  keys End Up
  keys Enter
  wait_for "Rejestr grup towarowych"
  keys Enter
  for ((n = 0; n < 100; n++)); do
    if on_screen "Rejestr grup jest pusty !"; then
      keys Enter
      break
    elif on_screen "Ins-Nowa grupa"; then
      keys IC
      wait_for "Czy dodać nową grupę ?"
      keys T
      break
    fi
    sleep 0.1
  done
  wait_for "Id kategorii (PrestaShop):"
  type_text "$1"
  keys Enter
  keys Enter
  type_text "$2"
  keys Enter
  keys Enter
  wait_for "Czy chcesz zapisać dane ?"
  keys Enter
  # The goods window of the new group opens by itself and offers goods; not now.
  wait_for "Brak towarów w grupie !"
  keys n
  wait_for "Enter/Tab-Przełączanie okien,Ins-Nowa grupa"
  wait_for "$1"
  keys F2
  wait_for "F4-Zakres,F6-Lista i zaznaczanie"
  keys F10
  wait_for "Czy przypisać wszystkie towary do grupy?"
  keys t
  wait_for "Urządzenie wyjściowe"
  keys Down
  keys Enter
  # The goods of the demo's drinks group are assigned to this one too.
  for ((n = 0; n < 600; n++)); do
    on_screen "Przypisywanie towarów do grup." && break
    if on_screen "Czy chcesz ponownie przypisać go do grupy ?"; then
      keys T
      sleep 0.2
    fi
    sleep 0.1
  done
  wait_for "Przypisywanie towarów do grup." 60
  wait_for "Grupa:    $1"
  keys Escape
  leave_generator
  wait_for "Enter/Tab-Przełączanie okien,Ins-Nowa grupa"
  browse_left_to_main_menu "Grupy towarowe - "
  wait_gone "Grupy towarowe - "
  keys Escape
}

# Esc leaves the browse that shows $1 for the main menu (the question whether to stay, when the
# station asks it, answered No).
browse_left_to_main_menu() {
  local i
  keys Escape
  for ((i = 0; i < 40; i++)); do
    if on_screen "Czy kontynuować przegląd ?"; then keys n; break; fi
    if on_screen "$MAIN_MENU" && ! on_screen "$1"; then break; fi
    sleep 0.05
  done
}

# The parameter memory file of an enterprise and branch ("0001" "1").
param_file() {
  find "$cfg" -ipath "*/P$1/MEM/SP$1$2.xpf" | head -n 1
}

# Starts the program in the tmux terminal group S (a program still running there is ended first);
# arguments are NAME=value settings of its environment. The ZEL_* settings of the caller's
# environment never reach it; the station number is 7 unless set, so the station's memory
# lives in the configuration folder of the test.
e2e_start() {
  local old
  # The panes of the tmux screen named S exactly (a target naming no such screen would stand
  # for a window of another one).
  old="$(e2e_tmux list-panes -a -F '#{session_name} #{pane_pid}' 2>/dev/null |
    awk -v s="$S" '$1 == s { print $2 }' || true)"
  e2e_tmux kill-session -t "=$S" 2>/dev/null || true
  # shellcheck disable=SC2086 # one group a word
  [ -z "$old" ] || e2e_end_groups $old
  rm -f "$work/rc.$S" "$work/stderr.$S"
  if [ -z "${ledger_before:-}" ] && [ -d "$work/c" ]; then
    ledger_before="$work/ledger_before"
    cp -a "$work/c" "$ledger_before"
  fi
  {
    echo '#!/usr/bin/env bash'
    echo 'unset ZEL_OPERATOR ZEL_PRZEDS ZEL_ZAKLAD ZEL_MENU_DIR ZEL_E2E_DEMO'
    # A Polish station's locale (its decimal comma included), or the one ZEL_E2E_LOCALE names.
    printf 'export LANG=%q LC_ALL=%q ZEL_STATION=7\n' "${ZEL_E2E_LOCALE:-pl_PL.UTF-8}" \
      "${ZEL_E2E_LOCALE:-pl_PL.UTF-8}"
    printf 'export ZEL_DRIVE_C=%q\n' "$work/c"
    for setting in "$@"; do printf 'export %q\n' "$setting"; done
    printf 'cd %q\n' "$work/cwd"
    printf '%q %q 2>%q\n' "$prog" 'C:\LUMA_WRK' "$work/stderr.$S"
    printf 'echo $? >%q\n' "$work/rc.tmp.$S"
    printf 'mv %q %q\n' "$work/rc.tmp.$S" "$work/rc.$S"
    echo 'exec sleep 300'
  } >"$work/run.$S.sh"
  # The tmux server stays when its last program window is gone (exit-empty off): the kill
  # above would otherwise leave it exiting while this client connects ("server exited
  # unexpectedly"). e2e_end_all ends it.
  tmux -S "$sock" -f /dev/null new-session -d -s "$S" -x 80 -y 25 bash "$work/run.$S.sh" \; \
    set-option -s exit-empty off
  [ -n "${e2e_ctl_w:-}" ] || e2e_ctl_open
}

# The script's kept connection to its tmux server (tmux's control mode): the keys and the looks
# at the screen go through it as commands, instead of a tmux client started for each (a start
# costs some milliseconds of a processor, many thousand times a script). The connection's
# client is attached to a terminal group of its own ("ctl", a pane that shows nothing), so that the
# groups of the programs keep their size and no pane's output comes down the connection.
# It is opened by e2e_start once the server runs. When the server or that group is gone, the
# commands go to tmux clients started for each again, until the next e2e_start opens a new one.
e2e_ctl_w="" e2e_ctl_r="" e2e_ctl_pid=""
e2e_ctl_open() {
  rm -f "$work/ctl.in" "$work/ctl.out"
  mkfifo -m 600 "$work/ctl.in" "$work/ctl.out" || return 0
  tmux -S "$sock" -C new-session -A -s ctl -x 80 -y 25 'exec cat' <"$work/ctl.in" \
    >"$work/ctl.out" 2>/dev/null &
  e2e_ctl_pid=$!
  # The commands' pipe is opened for reading and writing: a write never meets a pipe without
  # its reader (a client gone is seen as the end of its answers).
  exec {e2e_ctl_w}<>"$work/ctl.in" {e2e_ctl_r}<"$work/ctl.out"
  e2e_ctl_command refresh-client -f no-output >/dev/null 2>&1 || true
}

# The connection closed (the server or its group gone): the commands go to clients again.
e2e_ctl_close() {
  [ -n "$e2e_ctl_w" ] || return 0
  exec {e2e_ctl_w}>&- {e2e_ctl_r}<&-
  e2e_ctl_w="" e2e_ctl_r=""
  kill "$e2e_ctl_pid" 2>/dev/null || true
  wait "$e2e_ctl_pid" 2>/dev/null || true
  e2e_ctl_pid=""
}

# e2e_ctl_command ARG...: a tmux command through the connection, each argument quoted for
# tmux's parser (an argument ";" alone parts two commands, sent on one line); the output in
# e2e_ctl_out (lines), status 0 when every command succeeded, 1 when tmux refused one (its
# message on the error output, as a client says it; the commands after it are not carried out),
# 2 when the connection was gone before the command went (closed then), 3 when it ended after
# the command went, which tmux may have carried out (closed then). tmux answers each command of
# this client in a block between "%begin" and "%end" (or "%error") lines of the same number, the
# flag 1 at their ends; the notifications between the blocks are passed over. The line starts
# with a message of its own (the shell's process and a count): the answers taken are the blocks
# that follow that message's, so that an answer left unread before (a reader stopped before it
# took it) is never taken for this command's. (A read from a pipe takes a byte at a time, and
# one with a time limit costs a system call more for each: the answers read here are short.)
e2e_ctl_count=0
e2e_ctl_command() {
  local arg cmd="" line num mark synced="" blocks=1
  e2e_ctl_out=()
  for arg in "$@"; do
    if [ "$arg" = ";" ]; then
      cmd+=" ;"
      blocks=$((blocks + 1))
    else
      cmd+=" '${arg//\'/\'\\\'\'}'"
    fi
  done
  ((++e2e_ctl_count))
  mark="e2e-answer-$BASHPID-$e2e_ctl_count"
  kill -0 "$e2e_ctl_pid" 2>/dev/null &&
    printf 'display-message -p %s ;%s\n' "$mark" "$cmd" >&"$e2e_ctl_w" ||
    { e2e_ctl_close; return 2; }
  local -a out=()
  while IFS= read -r -u "$e2e_ctl_r" line; do
    [[ $line == "%begin "*" 1" ]] || continue
    num="${line#%begin * }"
    num="${num% 1}"
    e2e_ctl_out=()
    while IFS= read -r -u "$e2e_ctl_r" line; do
      if [[ $line == "%end "*" $num 1" || $line == "%error "*" $num 1" ]]; then
        if [ -z "$synced" ]; then
          # An earlier answer, or the message's own.
          [[ ${#e2e_ctl_out[@]} == 1 && ${e2e_ctl_out[0]} == "$mark" ]] && synced=1
          continue 2
        fi
        if [[ $line == "%error "* ]]; then
          # tmux carries out none of the line's commands after the one it refused.
          printf '%s\n' "${e2e_ctl_out[@]}" >&2
          e2e_ctl_out=()
          return 1
        fi
        out+=("${e2e_ctl_out[@]}")
        ((--blocks)) || { e2e_ctl_out=("${out[@]}"); return 0; }
        continue 2
      fi
      e2e_ctl_out+=("$line")
    done
    break
  done
  e2e_ctl_out=()
  e2e_ctl_close
  return 3
}

# e2e_print TEXT: TEXT on the output, as a tmux client writes it: a reader that has taken what
# it wanted and gone (grep -q) fails nothing. In a subshell (a pipeline's left side) a write to
# a pipe without its reader is an error there, not the subshell's end by SIGPIPE.
e2e_print() {
  [[ $BASHPID == "$$" ]] || trap '' PIPE
  printf '%s' "$1" 2>/dev/null || true
}

# e2e_tmux ARG...: a tmux command on the script's server, through the connection when it is
# open (a client started for it otherwise, or when the connection is found gone); its output
# and status as a client's. An argument with a line break goes to a client.
e2e_tmux() {
  local rc=2 text
  if [ -n "$e2e_ctl_w" ] && [[ "$*" != *$'\n'* ]]; then
    e2e_ctl_command "$@" && rc=0 || rc=$?
    if [ "$rc" = 3 ] && [ "$1" = send-keys ]; then
      # Keys that tmux may have sent already are not sent again: a key lost shows as the
      # program's answer not coming, one sent twice might go unseen.
      return 0
    elif [ "$rc" != 2 ] && [ "$rc" != 3 ]; then
      if ((${#e2e_ctl_out[@]})); then
        printf -v text '%s\n' "${e2e_ctl_out[@]}"
        e2e_print "$text"
      fi
      return "$rc"
    fi
  fi
  tmux -S "$sock" "$@"
}

# e2e_capture: the screen of the terminal group S as capture-pane prints it into e2e_capture_text,
# through the connection: tmux keeps it in a buffer of its own and its client (the
# connection's) writes that to a file of the work folder, which is read whole (a file is read
# in blocks, a pipe a byte at a time). Status as e2e_ctl_command's.
e2e_capture() {
  e2e_capture_text=""
  e2e_ctl_command capture-pane -b e2e_look -t "=$S:" \; save-buffer -b e2e_look "$work/look.txt" ||
    return
  IFS= read -r -d '' e2e_capture_text <"$work/look.txt" || true
}

# e2e_look [NAME]: the screen of the terminal group S read into the variable NAME (shot by default)
# as $(screen) gives it, in the script's own shell (no process started for it while the
# connection is open).
e2e_look() {
  local rc=2 e2e_look_text
  if [ -n "$e2e_ctl_w" ]; then
    e2e_capture && rc=0 || rc=$?
    if [ "$rc" = 0 ]; then
      # Without its last line breaks, as a command's output taken by $(...).
      printf -v "${1:-shot}" '%s' "${e2e_capture_text%"${e2e_capture_text##*[!$'\n']}"}"
      return 0
    fi
    # The connection gone (before or under the look): a client looks.
    [ "$rc" -ge 2 ] || { printf -v "${1:-shot}" '%s' ""; return 1; }
  fi
  rc=0
  e2e_look_text="$(tmux -S "$sock" capture-pane -p -t "=$S:")" || rc=$?
  printf -v "${1:-shot}" '%s' "$e2e_look_text"
  return "$rc"
}

# The screen as shown (capture-pane's lines).
screen() {
  local rc=2
  if [ -n "$e2e_ctl_w" ]; then
    e2e_capture && rc=0 || rc=$?
    if [ "$rc" -lt 2 ]; then
      e2e_print "$e2e_capture_text"
      return "$rc"
    fi
  fi
  tmux -S "$sock" capture-pane -p -t "=$S:"
}

# The scripts poll the screen many times a second: a pause is a timed read of the script's own
# pipe, which nothing writes, rather than a sleep program started for each pause (the scripts'
# own pauses are this one too). Before e2e_setup, and in a shell that lacks the pipe, it is the
# sleep program.
sleep() {
  if [ -n "${pause_fd:-}" ] && [ $# -eq 1 ] && [[ "$1" =~ ^[0-9]*\.?[0-9]+$ ]]; then
    read -r -t "$1" -u "$pause_fd" _ || true
  else
    command sleep "$@"
  fi
}

# on_screen TEXT: the text is on the screen now (the screen read once, no other program run).
on_screen() {
  local shot
  e2e_look
  [[ "$shot" == *"$1"* ]]
}

# on_screen_any TEXT...: one of the texts is on the screen now (the screen read once).
on_screen_any() {
  local shot text
  e2e_look
  for text in "$@"; do
    [[ "$shot" == *"$text"* ]] && return 0
  done
  return 1
}

# The pause before the next look at the screen, after WAITED ms of waiting: a look costs a
# tmux client's start, so the looks come every 50 ms for the first second (most answers come
# by then), every 100 ms up to 3 s and every 200 ms after that (a save, a report's run).
# Sets pause (seconds) and pause_ms.
next_pause() {
  if (($1 < 1000)); then pause=0.05 pause_ms=50
  elif (($1 < 3000)); then pause=0.1 pause_ms=100
  else pause=0.2 pause_ms=200
  fi
}

# wait_for TEXT [SECONDS]: until the text is on the screen (20 s at most by default).
wait_for() { wait_for_any "${2:-20}" "$1"; }

# wait_for_any SECONDS TEXT...: until one of the texts is on the screen.
wait_for_any() {
  local limit=$(($1 * 1000)) waited=0 pause pause_ms texts
  shift
  printf -v texts ' / %s' "$@"
  texts="${texts# / }"
  while ((waited < limit)); do
    if on_screen_any "$@"; then return 0; fi
    [ -s "$work/rc.$S" ] && e2e_fail "the program ended (code $(cat "$work/rc.$S")) before showing: $texts"
    next_pause "$waited"
    sleep "$pause"
    ((waited += pause_ms))
  done
  e2e_fail "not on the screen: $texts"
}

# wait_past_notes SECONDS TEXT NOTE...: until the text is on the screen, each note met on the way
# (a message that closes by itself after its reading time, or at once with Enter, which it takes
# for itself) closed with Enter.
wait_past_notes() { notes_wait shown "$@"; }
# wait_gone_past_notes TEXT NOTE...: until the text is no longer on the screen (10 s at most),
# each note met on the way closed with Enter.
wait_gone_past_notes() { notes_wait gone 10 "$@"; }
notes_wait() {
  local mode="$1" limit=$(($2 * 1000)) want="$3" waited=0 pause pause_ms shot note
  shift 3
  while ((waited < limit)); do
    e2e_look
    if [[ "$shot" == *"$want"* ]]; then
      [ "$mode" = shown ] && return 0
    elif [ "$mode" = gone ]; then
      return 0
    fi
    for note in "$@"; do
      if [[ "$shot" == *"$note"* ]]; then
        keys Enter
        wait_gone "$note"
        continue 2
      fi
    done
    [ -s "$work/rc.$S" ] && [ "$mode" = shown ] &&
      e2e_fail "the program ended (code $(cat "$work/rc.$S")) before showing: $want"
    next_pause "$waited"
    sleep "$pause"
    ((waited += pause_ms))
  done
  [ "$mode" = shown ] && e2e_fail "not on the screen: $want"
  e2e_fail "still on the screen: $want"
}

# The notes of a cash register's link program run well, before what it read is shown.
LINK_NOTES=("Uruchomienie programu komunikacyjnego przebiegło poprawnie !"
  "Uruchomienie odbioru zwrotów opakowań przebiegło poprawnie !")

# wait_gone TEXT: until the text is no longer on the screen (10 s at most).
wait_gone() { wait_gone_all "$1"; }

# wait_gone_all TEXT...: until none of the texts is on the screen (10 s at most).
wait_gone_all() {
  local waited=0 pause pause_ms texts
  printf -v texts ' / %s' "$@"
  while ((waited < 10000)); do
    if ! on_screen_any "$@"; then return 0; fi
    next_pause "$waited"
    sleep "$pause"
    ((waited += pause_ms))
  done
  e2e_fail "still on the screen: ${texts# / }"
}

# A key-help line wider than the screen is shown a page at a time, the next one every 3 seconds
# while the program waits for a key: a screen is told by a text of each page of its help, or a
# wait for a text of one page waits for the pages to come round to it. The selection generator's
# help begins with the first of these and ends with the second (on its next page when the
# generator has many keys).
GENERATOR_HELP=("Enter-Warunek,Del-Usuń warunek" "F10-Wykonanie")
# generator_shown [SECONDS]: until the selection generator's screen is shown (20 s at most).
generator_shown() { wait_for_any "${1:-20}" "${GENERATOR_HELP[@]}"; }
# generator_gone: until the selection generator's screen is gone (10 s at most).
generator_gone() { wait_gone_all "${GENERATOR_HELP[@]}"; }

# The line of the screen that holds TEXT (the first one).
screen_line() { screen | grep -F -- "$1" | head -n 1; }

# The terminal's cursor as "row col" (0-based, of the pane), shown or hidden: a terminal that
# cannot hide it shows it there.
cursor_at() { e2e_tmux display-message -p -t "=$S:" '#{cursor_y} #{cursor_x}'; }

# cursor_on LABEL: the terminal's cursor (shown or hidden) stands on the row of LABEL, at the
# first column of its value (one blank after the label's colon, where the field's value is
# drawn); waits up to 3 s for it.
cursor_on() {
  local want got
  want="$(screen | /usr/bin/python3 -c '
import sys
label = sys.argv[1]
for row, line in enumerate(sys.stdin.read().split("\n")):
    col = line.find(label)
    if col >= 0:
        print(row, col + len(label) + 1)
        break
' "$1")"
  [ -n "$want" ] || e2e_fail "no field $1 on the screen"
  for ((i = 0; i < 30; i++)); do
    got="$(cursor_at)"
    [ "$got" = "$want" ] && return 0
    sleep 0.1
  done
  e2e_fail "the cursor stands at $got, the field $1 at $want"
}

# Key pauses: keys typed faster than a person types are read as a scanner's burst, and the
# progress window drops a key that comes while it is shown, so each send is followed by a short
# pause; waits for an answer on the screen are the callers' (wait_for, settled).
keys() {
  e2e_tmux send-keys -t "=$S:" "$@"
  sleep 0.1
}

# Types a text literally.
type_text() {
  e2e_tmux send-keys -t "=$S:" -l -- "$1"
  sleep 0.1
}

# The screen as shown and the terminal's cursor: what a key that the program takes changes
# (a field left for the next one moves the cursor, a list scrolled redraws its rows).
screen_and_cursor() {
  cursor_at
  screen
}

# look_with_cursor NAME: screen_and_cursor's text read into the variable NAME, no process
# started for it while the connection is open.
look_with_cursor() {
  local e2e_cursor_text e2e_screen_text
  e2e_cursor_text="$(cursor_at)"
  e2e_look e2e_screen_text
  printf -v "$1" '%s\n%s' "$e2e_cursor_text" "$e2e_screen_text"
}

# key_taken KEY...: the keys sent, then until the program has answered them (the screen or the
# cursor is no longer as it stood before them, 20 s at most) and the screen holds still. For
# keys that always change what is shown: a next key sent before the program took the last one
# would go to whatever the last one opens.
key_taken() {
  local before now waited=0 pause pause_ms
  look_with_cursor before
  keys "$@"
  while look_with_cursor now && [ "$now" = "$before" ]; do
    ((waited < 20000)) || e2e_fail "the program did not take the keys: $*"
    [ -s "$work/rc.$S" ] && e2e_fail "the program ended (code $(cat "$work/rc.$S")) before taking: $*"
    next_pause "$waited"
    sleep "$pause"
    ((waited += pause_ms))
  done
  settled
}

# settled [SECONDS]: until the screen holds still (the same on two looks 0.1 s apart: the
# program has drawn its answer and waits for a key), 5 s at most by default.
settled() {
  local limit=$((${1:-5} * 10)) a b i
  e2e_look a
  for ((i = 0; i < limit; i++)); do
    sleep 0.1
    e2e_look b
    [ "$a" = "$b" ] && return 0
    a="$b"
  done
  e2e_fail "the screen does not hold still"
}

# e2e_expect_end [CODE]: the program ends with the code (0 by default) and wrote nothing to its
# error output (a sanitizer report would be there).
e2e_expect_end() {
  local want="${1:-0}"
  for ((i = 0; i < 300; i++)); do
    [ -s "$work/rc.$S" ] && break
    sleep 0.05
  done
  [ -s "$work/rc.$S" ] || e2e_fail "the program did not end"
  local rc
  rc="$(cat "$work/rc.$S")"
  [ "$rc" = "$want" ] || e2e_fail "exit code $rc, expected $want"
  # An end that is not the operator's leaves its reason on the error output ("zelmoran: ..."),
  # kept in end_reason; anything else there (a sanitizer's report) fails. A kill (137) leaves
  # nothing.
  end_reason=""
  if [ "$want" != 0 ] && [ "$want" != 137 ]; then
    end_reason="$(grep '^zelmoran: ' "$work/stderr.$S" || true)"
    [ -n "$end_reason" ] || e2e_fail "the program ended ($rc) without its reason"
    ! grep -qv '^zelmoran: ' "$work/stderr.$S" || e2e_fail "the program wrote to its error output"
  else
    [ ! -s "$work/stderr.$S" ] || e2e_fail "the program wrote to its error output"
  fi
}

# The main menu is shown (its key help and first entry).
MAIN_MENU="Zmiana przedsiębiorstwa/zakładu"
# A document's number shows its date's month and year ("FV 2/12/2026"): today's as "mm/yyyy"
# (the documents made today and the demo's current ones), and the previous month's (the demo's
# first invoice). Exported for the outside readers.
export E2E_NOW_MY E2E_PREV_MY
E2E_NOW_MY="$(date +%m/%Y)"
E2E_PREV_MY="$(date -d "$(date +%Y-%m-01) -1 month" +%m/%Y)"

# An outside reader: the Python program on stdin run with the arguments given, the shared module
# dbf_tables.py importable (and no cache of it written beside it).
outside_reader() {
  PYTHONPATH="$E2E_PYLIB" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 - "$@"
}
LEAVE_QUESTION="Czy zakończyć pracę z programem ?"
MENU_HELP="Enter-Wybór,Esc-Powrót"

# From the main menu: "Kartoteki" (the third entry from the end), "Kontrahenci" (its second
# entry), opened; what its opening shows first (the list, or a message before it) is the
# caller's to wait for.
open_customer_register() {
  wait_for "$MAIN_MENU"
  keys End Up Up
  keys Enter
  pick_customer_register
}

# From the "Kartoteki" submenu: "Kontrahenci" (its second entry) opened.
pick_customer_register() {
  wait_for "═Kartoteki═"
  keys Home Down
  keys Enter
}

# From the customer register's list: the list closed with Esc and the "Kartoteki" submenu after
# it, back to the main menu.
customer_register_left() {
  keys Escape
  wait_gone "Kontrahenci wszyscy"
  files_menu_left
}

# The "Kartoteki" submenu closed with Esc, back to the main menu.
files_menu_left() {
  wait_for "═Kartoteki═"
  keys Escape
  wait_gone "═Kartoteki═"
  wait_for "$MAIN_MENU"
}

# From the main menu: "Kartoteki", "Rejestr opakowań" (the fourth entry from the end), up to
# its list.
open_packaging_register() {
  wait_for "$MAIN_MENU"
  keys End Up Up
  keys Enter
  wait_for "Przedmioty obrotu"
  keys End Up Up Up
  keys Enter
  wait_for "Lista opakowań"
}

# Opens the "Parametry" submenu from the main menu, unless it is open already.
open_params_menu() {
  if on_screen "═Parametry═"; then return 0; fi
  wait_for "$MAIN_MENU"
  keys Home
  keys Enter
  wait_for "═Parametry═"
}

# From the "Parametry" submenu: the entry at position N (1-based) is run.
run_params_entry() {
  local moves=(Home)
  for ((k = 1; k < $1; k++)); do moves+=(Down); done
  keys "${moves[@]}"
  keys Enter
}

# see_on_screen N TEXT: the parameter screen at position N of the "Parametry" submenu shows
# the text; it is closed with Esc, back to the submenu.
see_on_screen() {
  open_params_menu
  run_params_entry "$1"
  wait_for "$2"
  keys Escape
  wait_gone "$2"
  wait_for "═Parametry═"
}

# After Esc in the document register: it may ask "Czy kontynuować przegląd ?", and under load
# the question comes after the key's pause. Waits for the question (answered with N) or for TEXT
# (the register hides what lies under it), then for TEXT.
register_left_to() {
  local n
  for ((n = 0; n < 200; n++)); do
    if on_screen "Czy kontynuować przegląd ?"; then
      keys N
      break
    fi
    on_screen "$1" && break
    sleep 0.1
  done
  wait_for "$1"
}

# From the main menu: the document register ("Wprowadzanie", "Przegląd i edycja dokumentów").
open_document_register() {
  wait_for "$MAIN_MENU"
  keys Home Down Down
  keys Enter
  wait_for "Przegląd i edycja dokumentów"
  keys Enter
  wait_for "Ins-Dodanie dokumentu" 30
}

# In the document register: Ins, up to its menu of new documents.
new_document_menu() {
  keys IC
  wait_for "Czy dodać nowy dokument ?"
  keys T
  wait_for "Sprzedaż niedokumentowana"
}

# From the main menu: the document register, Ins, up to its menu of new documents.
open_new_document_menu() {
  open_document_register
  new_document_menu
}

# In the document register: Ins, a sales invoice, the customer AGRO15 taken from the register.
new_invoice_for_agro15() {
  new_document_menu
  keys Enter
  customer_agro15
}

# In a new sales document's header: the customer AGRO15 from the register (F4).
customer_agro15() {
  wait_for "F2-Kontr/dok,F3/F4-Kontr"
  keys F4
  wait_for "AGRO15"
  keys Enter
  wait_for "Kontrahent: AGRO15"
}

# In a sales invoice's header after its customer: the fields as proposed, up to the question
# whether to propose discounts; $1 is a text of the number field to wait for (by default
# "Nr FV").
invoice_fields_to_discount_question() {
  for want in "Dokument Fa" "Data dostawy" "${1:-Nr FV}" "Wpisać podp. bonif. indywidualnej ?"; do
    keys Enter
    wait_for "$want"
  done
}

# In the document register: Ins, a sales invoice for the customer AGRO15 with the header's
# fields as proposed, up to the question whether to propose discounts; $1 is a text of the
# number field to wait for (by default "Nr FV").
new_invoice_from_register() {
  new_invoice_for_agro15
  invoice_fields_to_discount_question "$@"
}

# From the main menu: the document register and a new invoice as above.
new_invoice_to_discount_question() {
  open_document_register
  new_invoice_from_register
}

# The invoice abandoned from its end menu ("ANULOWANIE DANYCH"), the register left, the program
# ended.
abandon_invoice() {
  local i
  for ((i = 0; i < 5; i++)); do
    on_screen "ANULOWANIE DANYCH" && break
    keys Escape
    sleep 0.7
  done
  wait_for "ANULOWANIE DANYCH"
  keys End
  keys Enter
  wait_for "Czy wprowadzanie nowego dokumentu ?"
  keys N
  wait_for "Ins-Dodanie dokumentu"
  browse_left_to_main_menu "Ins-Dodanie dokumentu"
  escape_to_the_end
  e2e_expect_end 0
}

# In the document register: a new invoice for AGRO15, its copy of an order (Alt+F7), the order
# kind and the period as proposed, up to what the copy shows ($1).
copy_order_to() {
  open_document_register
  new_invoice_for_agro15
  to_items
  keys F9
  settled
  keys Escape
  settled
  for ((try = 0; try < 3; try++)); do
    keys M-F7
    settled
    on_screen "Wybierz dok. zamówienia" && break
  done
  wait_for "Wybierz dok. zamówienia"
  keys Enter
  wait_for "Wybierz okres"
  keys C-w
  wait_for "$1"
}

# In the document register: a new invoice for AGRO15 whose lines are taken with Alt+F7 from the
# customer order listed as $1 ("ZM 1/..."), its status set to realised, until the item editor
# shows the total $2 ("BRUTTO:          712.91").
invoice_from_order() {
  copy_order_to "$1"
  keys Enter
  local shot n
  for ((n = 0; n < 100; n++)); do
    e2e_look
    [[ $shot == *"$2"* ]] && break
    if [[ $shot == *"Czy dokonać wyboru ?"* ]]; then keys T; fi
    if [[ $shot == *"Ustawić status zamówienia na \"zrealizowane\"?"* ]]; then keys T; fi
    sleep 0.2
  done
  wait_for "$2" 30
}

# In the bulk VAT change, the goods chosen: F10, the form with the new rate one past 23% (8%)
# and the net prices recomputed with the gross kept (NETTO), its three questions answered yes.
vat_change_to_8_netto() {
  keys F10
  wait_for "Parametry zmiany stawki VAT"
  wait_for "Nowa stawka VAT:"
  settled
  keys Space
  wait_for "8%"
  keys Enter
  settled
  keys Space
  wait_for "NETTO"
  settled
  keys C-w
  wait_for "Zmienić stawki VAT towarów w magazynie ?"
  keys T
  wait_for "Blokować bazę towarową ?"
  keys T
  wait_for "Czy zmienić stawki VAT wybranych towarów?"
  keys T
}

# What a save asks (SAVE_ANSWERS) answered as for any document until the text $1 is on the
# screen.
answer_until() {
  local shot entry text key gone answered n
  for ((n = 0; n < 600; n++)); do
    e2e_look
    [[ $shot == *"$1"* ]] && return 0
    answered=""
    for entry in "${SAVE_ANSWERS[@]}"; do
      IFS='|' read -r text key gone <<<"$entry"
      if [[ $shot == *"$text"* ]]; then
        give_answer "$key"
        [ "$gone" = "!" ] && wait_gone "$text"
        answered=1
        break
      fi
    done
    [ -n "$answered" ] && continue
    [ -s "$work/rc.$S" ] && e2e_fail "the program ended while saving"
    sleep 0.1
  done
  e2e_fail "the save did not end with: $1"
}

# Esc until the program asks whether to end the work, that answered yes, up to the program's end.
escape_to_the_end() {
  for ((try = 0; try < 5; try++)); do
    if on_screen "$LEAVE_QUESTION"; then keys T; else keys Escape; fi
    sleep 1
    [ -s "$work/rc.$S" ] && break
  done
}

# Leaves the main menu (the "Parametry" submenu closed first when it is open).
leave_program() {
  if on_screen "═Parametry═"; then
    keys Escape
    wait_gone "═Parametry═"
  fi
  wait_for "$MAIN_MENU"
  quit_main_menu
}

# Esc on the main menu and the end of the work confirmed.
quit_main_menu() {
  keys Escape
  wait_for "$LEAVE_QUESTION"
  keys T
}

# Saves the document open in the item editor ("ZAPISANIE DANYCH" of the end menu) and answers
# what the save asks on the way: the header discount is not recomputed, the exemption reason
# is the one proposed, the JPK marks as proposed, the number proposed when another station took
# it meanwhile, no change to give, no XML file, the postings the settings offer and their notes, the settlement
# as proposed and no payment now, no next document. Ends when the register is back.
save_invoice() {
  to_save_choice
  keys Enter
  finish_save
}

# After a sales document saved from the document register: the register left once it shows
# the number $1, the submenu and the program left.
leave_register_after_save() {
  wait_for "$1"
  keys Escape
  settled
  if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
  wait_for "$MAIN_MENU"
  keys Escape
  leave_program
  e2e_expect_end 0
}
# The end menu opened and its "ZAPISANIE DANYCH" chosen, not yet confirmed.
to_save_choice() {
  keys Escape
  wait_for "ZAPISANIE DANYCH"
  keys Up
  keys Up
}
# What the save may show, in the order it is looked for, and the key that answers it ("@name":
# the script's function of that name answers it). A note marked "!" waits until it is gone
# before the next look.
SAVE_ANSWERS=(
  "Czy wrócić do dokumentu celem dokonania obliczeń ?|N"
  "Wybór przyczyny zwolnienia dla dokumentu|Enter"
  "Oznaczenia JPK dokumentu sprzedaży|C-w"
  # a correction's note over its additional data: only Enter (or Esc) closes it without acting
  # on the window below
  "jest podpowiadana zgodnie z datą wystawienia korekty!|Enter|!"
  # the additional data the document's print format asks, and their continued page
  "═Dane dodatkowe═|@accept_data_window"
  "═Dane dodatkowe (cd.)═|@accept_data_page"
  "Chcesz utworzyć plik XML dla dokumentu?|N"
  "Czy przesłać informacje do modułu|T"
  "Informacje dla rozrachunków|C-w"
  "Czy dokonać płatności dokumentu ?|N"
  "Pozycja została włączona do rozrachunków !|Enter|!"
  "Pozycja została włączona do modułu VAT !|Enter|!"
  "Czy wprowadzanie nowego dokumentu ?|N"
  # the e-invoice's file made by the save: the note closes by itself after some seconds, or at
  # once with Enter (which it takes for itself)
  "Plik jest gotowy do przesłania do KSeF.|Enter|!"
  # the number was taken by the other station meanwhile: the next one is proposed
  "Wprowadź nowy numer dokumentu|Enter"
  "Zaksięgowano dokument|Enter|!"
)
# Gives an answer of SAVE_ANSWERS: "@name" runs the function name (an answer of several steps),
# anything else is typed as keys (several keys word split on purpose).
give_answer() {
  if [[ "$1" == @* ]]; then
    "${1#@}"
  else
    keys $1
  fi
}
# Accepts the window titled $1 with Ctrl+W once it reads keys (a key typed while it is being
# drawn may be dropped): the screen first holds still, and the key is given again only while the
# window stays. When the still screen shows what an earlier answer of SAVE_ANSWERS is for, the
# caller's loop answers that first.
accept_window() {
  local i j shot entry text
  for ((i = 0; i < 5; i++)); do
    settled
    e2e_look
    [[ $shot == *"$1"* ]] || return 0
    # a row drawn meanwhile that an answer listed before this one fills goes first
    for entry in "${SAVE_ANSWERS[@]}"; do
      IFS='|' read -r text _ <<<"$entry"
      [ "$text" = "$1" ] && break
      [[ $shot == *"$text"* ]] && return 0
    done
    keys C-w
    for ((j = 0; j < 30; j++)); do
      on_screen "$1" || return 0
      sleep 0.1
    done
  done
  e2e_fail "the window $1 was not accepted"
}
accept_data_window() { accept_window "═Dane dodatkowe═"; }
accept_data_page() { accept_window "═Dane dodatkowe (cd.)═"; }
# After keys that answer the screen $1: until the screen is another one (the keys read), 5 s at
# most, so that a question still shown while a busy program has not read its answer yet is
# not answered twice (the second answer would go to the window after it).
answer_read() {
  local i
  for ((i = 0; i < 50; i++)); do
    [ "$(screen)" != "$1" ] && return 0
    sleep 0.1
  done
}
# Answers SAVE_ANSWERS until the screen shows $1 (by default the register's key help).
finish_save() {
  local shot entry text key gone answered end="${1:-Ins-Dodanie dokumentu}"
  for ((n = 0; n < 600; n++)); do
    e2e_look
    answered=""
    for entry in "${SAVE_ANSWERS[@]}"; do
      IFS='|' read -r text key gone <<<"$entry"
      if [[ $shot == *"$text"* ]]; then
        give_answer "$key"
        if [ "$gone" = "!" ]; then
          wait_gone "$text"
        elif [[ "$key" != @* ]]; then
          answer_read "$shot"
        fi
        answered=1
        break
      fi
    done
    [ -n "$answered" ] && continue
    if [[ $shot == *"$end"* ]]; then
      return 0
    elif [[ $shot == *"Wydawanie reszty"* ]] &&
      [[ $shot == *"Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja"* ]]; then
      # nothing handed over, confirmed: the window stays until the save has ended
      keys C-w
      sleep 0.5
    else
      [ -s "$work/rc.$S" ] && e2e_fail "the program ended while saving"
      sleep 0.1
    fi
  done
  e2e_fail "the save did not end"
}

# Sets every document kind Fa of the configuration folder to make its e-invoice on every save
# (uwzg_ksef 2, written with python3-dbf).
einvoice_on_every_save() {
  /usr/bin/python3 - "$1" <<'PY' || e2e_fail "no document kind Fa to make e-invoices"
import sys, glob, os
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
n = 0
for path in glob.glob(os.path.join(sys.argv[1], '**', '*.dbf'), recursive=True):
    if os.path.basename(path).upper() not in ('DOKUMENT.DBF', 'BAZA_DOK.DBF'):
        continue
    t = dbf.Table(path, codepage='cp852')
    t.open(dbf.READ_WRITE)
    if 'uwzg_ksef' not in t.field_names:
        t.close()
        continue
    for r in t:
        if r.dokument == 'Fa ':
            with r:
                r.uwzg_ksef = 2
            n += 1
    t.close()
if n == 0:
    sys.exit('no kind Fa')
PY
}

# From the main menu into "Zestawienia" (fifth from the end) and on to the entry shown as $1,
# $2 rows below the first (0 when omitted), opened with Enter.
open_reports_entry() {
  wait_for "$MAIN_MENU"
  keys End Up Up Up Up
  keys Enter
  wait_for "$1"
  local n="${2:-0}" i
  for ((i = 0; i < n; i++)); do keys Down; done
  keys Enter
}

# leave_generator [SECONDS]: the selection generator's screen comes back after every run (and
# after a run that did not start) until the operator leaves it: once it is back, Esc. (The
# screen's window and key-help line are gone while a run goes on.)
leave_generator() {
  generator_shown "${1:-30}"
  settled
  keys Escape
}

# In the open period question ("Podaj okres"): a month, the working month as the month picker
# offers it.
pick_working_month() {
  wait_for "Podaj okres"
  keys Down
  keys Enter
  wait_for "Wybierz miesiąc"
  keys Enter
  wait_gone "Wybierz miesiąc"
  settled
}

# From the main menu to an entry of the suite-XML exchange (the submenu before "Zamówienia" in
# "Przegląd i edycja dokumentów"): $1 0 the export, 1 the import, 2 the export's settings.
open_vxml_entry() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Enter
  wait_for "Przegląd i edycja dokumentów"
  keys End Up Enter
  wait_for "Eksport dokumentów"
  settled
  keys Home
  case "$1" in 1) keys Down ;; 2) keys Down Down ;; esac
  keys Enter
}

# From the main menu to the submenu of the exports to accounting programs, the one before
# "Eksport dla sieci handlowych" in "Przegląd i edycja dokumentów".
open_export_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Enter
  wait_for "Przegląd i edycja dokumentów"
  keys End Up Up Up Up Up Enter
  wait_for "Eksport dokumentów EDI++"
}

# From that submenu, drawn again after a run, back to the main menu; each Esc waits for the
# one before.
leave_export_menu() {
  wait_for "Eksport dokumentów EDI++"
  settled
  keys Escape
  wait_gone "Eksport dokumentów EDI++"
  wait_for "Przegląd i edycja dokumentów"
  keys Escape
  wait_gone "Przegląd i edycja dokumentów"
}

# From the main menu: the Varico settings given the target folder $1 ("Parametry eksportu
# Varico" in the submenu before "Eksport dla sieci handlowych"), then the run "Eksport
# dokumentów Varico" in the ledger variant (KPiR), up to its generator's screen.
varico_ledger_run() {
  open_export_menu
  keys Home Down Down Enter
  wait_for "Parametry generowania plików w formacie Varico-Poznań"
  keys Down
  settled
  keys C-y
  type_text "$1"
  keys Enter
  settled
  keys C-w
  wait_gone "Parametry generowania plików w formacie Varico-Poznań"
  wait_for "Eksport dokumentów EDI++" # the submenu drawn again after the settings
  keys End Enter
  wait_for "Wybierz rodzaj eksportu"
  keys Enter # KPiR
  generator_shown 30
}

# In a printout's device choice: "Plik" (third) and the file's name $1 (each typed once its
# window is on the screen).
choose_file_device() {
  wait_for "Urządzenie wyjściowe"
  keys Down Down Enter
  wait_for "Nazwa pliku:"
  settled
  type_text "$1"
  keys Enter
}

# From the main menu to the document emission's parameter screen ("Wydruki", third from the
# end, "Emisja dokumentów"), the kind standing on Fa.
open_emission() {
  wait_for "$MAIN_MENU"
  keys End Up Up Up
  keys Enter
  wait_for "Emisja dokumentów"
  keys Enter
  wait_for "Wprowadzanie parametrów emisji"
  wait_for "Symbol dokumentu: Fa"
}

# On the emission's parameter screen, the highlight on the kind: the period "Okres od... do..."
# from the first day of the previous month (the first demo invoice is of that month) to today,
# then "WYDRUKI" with one copy, printed to the file $1 of the working folder.
emit_since_last_month_to_file() {
  local from
  from="$(date -d "$(date +%Y-%m-01) -1 month" +%Y-%m-%d)"
  keys Enter
  wait_for "Podaj okres"
  keys Down Down
  keys Enter
  wait_for "Okres od... do..."
  type_text "$(date -d "$from" +%d%m%Y)"
  keys Enter
  type_text "$(date +%d%m%Y)"
  keys Enter
  wait_for "od: $(date -d "$from" +%d.%m.%Y)  do: $(date +%d.%m.%Y)"
  # From "Symbol dokumentu" down to "WYDRUKI".
  for _ in 1 2 3 4 5; do keys Down; done
  keys Enter
  wait_for "Ilość egzemplarzy"
  keys Enter
  keys Enter
  wait_for "Urządzenie wyjściowe"
  keys Down
  keys Down
  keys Enter
  wait_for "Nazwa pliku:"
  type_text "$1"
  keys Enter
}

# The schemas folder with its offline catalog (ZEL_SCHEMAS, else the shared one beside the
# project) into $schemas; without xmllint the script is skipped.
find_schemas() {
  schemas="$(cd "$(dirname "$0")/../../../../shared/schemas" 2>/dev/null && pwd || true)"
  [ -n "${ZEL_SCHEMAS:-}" ] && schemas="$ZEL_SCHEMAS"
  [ -f "$schemas/catalog.xml" ] || e2e_fail "no schemas at $schemas"
  command -v xmllint >/dev/null || { echo "xmllint missing"; exit 77; }
}

# The demo's invoice form (FAKTURA.txt of enterprise 0001) gets the lines given, in order, right
# before its signature line.
invoice_form_lines() {
  local form
  form="$(find "$cfg" -ipath '*/P0001/FAKTURA.txt' | head -n 1)"
  [ -f "$form" ] || e2e_fail "no invoice form in the demo folder"
  /usr/bin/python3 - "$form" "$@" <<'PY' || e2e_fail "the invoice form has no signature line"
import sys
path = sys.argv[1]
text = open(path, 'rb').read()
mark = b'Wystawil`(a)'
assert mark in text
lines = b''.join(l.encode('ascii') + b'\r\n' for l in sys.argv[2:])
open(path, 'wb').write(text.replace(mark, lines + mark, 1))
PY
}

# The kind coded $2 of the dictionary of device kinds of the data folder $1 gets its link
# program $3 ($4 the kind's name for the message).
kind_link() {
  local slo
  slo="$(find "$1" -maxdepth 1 -iname 'FISK_SLO.dbf' | head -n 1)"
  [ -n "$slo" ] || e2e_fail "no FISK_SLO in the demo folder"
  /usr/bin/python3 - "$slo" "$2" "$3" <<'PY' || e2e_fail "no $4 kind in FISK_SLO"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1], codepage='cp852')
t.open(dbf.READ_WRITE)
kinds = [r for r in t if not dbf.is_deleted(r) and r.kodslo.replace(' ', '') == sys.argv[2]]
assert len(kinds) == 1, len(kinds)
with kinds[0] as r:
    r.komunik = sys.argv[3]
t.close()
PY
}

# The Novitus kind of the suite's dictionary of device kinds of the data folder $1 gets its
# resident link "novitus.exe".
novitus_kind() { kind_link "$1" 28 novitus.exe NOVITUS; }

# The stand-in link program installed as the Novitus kind's "novitus.exe" in the station's FISK.
install_novitus_link() {
  mkdir -p "$work/cwd/FISK"
  cp "$E2E_REGISTER_LINK" "$work/cwd/FISK/novitus.exe"
  chmod +x "$work/cwd/FISK/novitus.exe"
}

# From the main menu: "Cennik urządzenia fiskalnego" of the register added last (the one
# device, or the last of the working devices' list), up to the question how its empty list is
# filled ("Sposób działania:").
open_empty_register_price_list() {
  local n shot
  fiscal_menu
  keys End Up Up
  keys Enter
  for ((n = 0; n < 100; n++)); do
    e2e_look
    if [[ $shot == *"Pracujące urządzenia"* ]]; then
      # The register is the last device added.
      keys End Enter
      break
    fi
    [[ $shot == *"Sposób działania:"* ]] && break
    sleep 0.1
  done
  wait_for "Sposób działania:"
}

# The kinds of the folder's dictionary, as the device register offers them: row N of the list.
pick_kind() {
  local k
  wait_for "SYSTEM 600/ALFA"
  for ((k = 1; k < $1; k++)); do keys Down; done
}

# From the main menu: "Konfiguracja urządzeń fiskalnych".
fiscal_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Down
  keys Enter
  wait_for "Konfiguracja urządzeń fiskalnych"
}

# The entry $1 (1 the first) of the "Konfiguracja urządzeń fiskalnych" menu, from the main menu.
fiscal_entry() {
  local k
  fiscal_menu
  keys Home
  for ((k = 1; k < $1; k++)); do keys Down; done
  keys Enter
}

# A fiscal printer (the kind "DRUKARKA") named $1 added in the device register; ends in the list
# of the defined devices showing it.
add_printer_device() {
  fiscal_entry 8
  wait_for "Czy dopisać nowe urządzenie ?"
  keys T
  wait_for "DRUKARKA"
  keys Enter
  wait_for "Parametry DRUKARKA"
  type_text "$1"
  keys C-w
  wait_for "Zdefiniowane urządzenia"
  wait_for "$1"
}

# The fiscal day begun ("Czy chcesz rozpocząć zmianę ?" confirmed), then the goods given their
# PLU numbers and fiscal names ("Wszystkie dane", confirmed). Starts and ends at the main menu.
begin_fiscal_day() {
  fiscal_entry 3
  wait_for "Czy chcesz rozpocząć zmianę ?"
  keys T
  wait_gone "Czy chcesz rozpocząć zmianę ?"
  keys Escape
  fiscal_entry 10
  wait_for "Zmiana danych fiskalnych:"
  keys W
  wait_for "Czy kontynuować ?"
  keys T
  wait_gone "Czy kontynuować ?"
  wait_for "Konfiguracja urządzeń fiskalnych"
  keys Escape
}

# "Paragon": the header of a new receipt as proposed, up to its item list.
receipt_header() {
  fiscal_entry 1
  wait_for "Dokument Pr"
  keys Enter
  wait_for "Wybierz dokument"
  keys Enter
  wait_for "Paragon fiskalny     Data"
  keys Enter
  wait_for "Data dostawy"
  wait_for "Nr: PA"
  keys Enter
  wait_for "Czy podpowiedź ceny z narzutem ?"
  keys Enter
  wait_for "Czy wpisać podpowiedź bonifikaty indywidualnej ?"
  keys Enter
  wait_for "Ins-Dodaj,Del-Usuń,Ctrl+W/Esc-Wyjście"
  settled
}

# In "Stawki VAT" of a device kind: the rates 23 %, 8 %, 5 %, 0 % and exempt given the kind's
# fiscal letters (every rate starts without one, the last entry, and Left goes back through the
# letters: A, B, C, D and the exempt letter), saved; then the fiscal menu is left.
fill_fiscal_rates() {
  local k lefts
  wait_for "Stawki VAT"
  for lefts in 7 6 5 4 1; do
    for ((k = 0; k < lefts; k++)); do keys Left; done
    keys Enter
  done
  keys C-w
  wait_gone "Stawki VAT"
  keys Escape
}

# From the main menu: the fiscal rates of the device kind of row $1 of the kinds' list (the text
# $2, when given, awaited on it before it is chosen), filled as fill_fiscal_rates does.
kind_fiscal_rates() {
  fiscal_entry 9
  wait_for "Czy kontynuować ?"
  keys T
  pick_kind "$1"
  if [ -n "${2:-}" ]; then wait_for "$2"; fi
  keys Enter
  fill_fiscal_rates
}

# From the main menu: the goods register ("Kartoteki", the third entry from the end, "Przedmioty
# obrotu") up to its list.
open_goods_list() {
  wait_for "$MAIN_MENU"
  keys End Up Up
  keys Enter
  wait_for "Przedmioty obrotu"
  keys Enter
  wait_for "Lista przedmiotów obrotu"
}

# From the goods register's list: the register left (the question answered no) and the program
# ended, with exit code 0.
leave_goods_list() {
  goods_register_left
  leave_program
  e2e_expect_end 0
}

# From the goods register's list back to the main menu (the question answered no).
goods_register_left() {
  keys Escape
  wait_for "Czy kontynuować przegląd ?"
  keys Enter
  wait_gone "Lista przedmiotów obrotu"
  keys Escape
  wait_gone "Przedmioty obrotu"
}

# The program started on the demo enterprise and branch with the Novitus register "Kasa N" for
# the resident link (the stand-in link installed) added; at the main menu. $1 is the data
# folder of the enterprise.
started_with_novitus_register() {
  novitus_kind "$1"
  install_novitus_link
  e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
  wait_for "$MAIN_MENU"
  add_novitus_register "Kasa N"
}

# From the main menu: a cash register's empty price list ("Cennik urządzenia fiskalnego" of the
# register added last) filled with every goods item chosen at once in the goods list
# (Ctrl+Enter), up to the list standing on its entries.
register_price_list_of_all_goods() {
  open_empty_register_price_list
  keys I
  # The goods list of a choice: Ctrl+Enter chooses every goods item.
  wait_for "Lista przedmiotów obrotu"
  settled
  keys C-j
  wait_for "Czy chcesz wybrać wszystkie towary ?"
  keys T
  wait_gone "Lista przedmiotów obrotu" 60
  # After a run of several goods the list asks no more: it stands on its entries.
  wait_for "Cennik towarowy" 60
  wait_for "Ctrl+Enter-Wyślij"
}

# From the main menu: the goods $1 linked to the packaging $2, $3 a packaging unit, in the
# packaging window of the goods list (the packaging's first sale price taken); back at the main
# menu.
link_goods_packaging() {
  open_goods_list
  type_text "$1"
  wait_for "Skrót: $1"
  keys C-F6
  wait_for "Opakowanie"
  keys Tab
  wait_for "Czy dodać nowe opakowanie ?"
  keys T
  wait_for "Wprowadź dane opakowania"
  type_text "$2"
  keys Enter
  settled
  type_text "$3"
  keys Enter
  keys Space
  keys C-w
  wait_gone "Wprowadź dane opakowania"
  wait_for "$2"
  keys Tab
  goods_register_left
}

# A Novitus register named $1 for the resident link added in the device register, then the
# fiscal rates of its kind: 23 % A, 8 % B, 5 % C, 0 % D, exempt G. Starts and ends at the main
# menu.
add_novitus_register() {
  fiscal_entry 8
  wait_for "Czy dopisać nowe urządzenie ?"
  keys T
  pick_kind 9
  wait_for "NOVITUS"
  keys Enter
  wait_for "Chcesz wybrać komunikację przez program rezydentny ?"
  keys T
  wait_for "Parametry"
  type_text "$1"
  keys C-w
  wait_for "Zdefiniowane urządzenia"
  wait_for "$1"
  keys Escape
  wait_gone "Zdefiniowane urządzenia"
  keys Escape

  kind_fiscal_rates 9 NOVITUS
}

# A SYSTEM 600/ALFA register named $1 added in the device register. Starts and ends at the main
# menu.
add_sys600_register() {
  fiscal_entry 8
  wait_for "Czy dopisać nowe urządzenie ?"
  keys T
  pick_kind 5
  keys Enter
  wait_for "Parametry SYSTEM 600/ALFA"
  type_text "$1"
  keys C-w
  wait_for "Zdefiniowane urządzenia"
  wait_for "$1"
  keys Escape
  wait_gone "Zdefiniowane urządzenia"
  keys Escape
}

# At the question of a new device: a POSNET register (the eighth kind) of the model Neo XL EJ
# (the fifth of its list, F2) named $1, its form left with Ctrl+W.
add_posnet_neo_register() {
  wait_for "Czy dopisać nowe urządzenie ?"
  keys T
  pick_kind 8
  keys Enter
  wait_for "Parametry POSNET"
  type_text "$1"
  keys Enter
  keys F2
  wait_for "Neo XL EJ"
  keys Down Down Down Down
  keys Enter
  wait_for "Kasa: Neo"
  keys C-w
}

# Picks the goods of the row $1 rows below the first one of the goods list (the demo's goods
# in code order: A000004, A000005, A000007, A000010, ...) and waits for the code $2 to be
# current on the card below the list.
pick() {
  local i
  wait_for "Lista przedmiotów obrotu"
  for ((i = 0; i < $1; i++)); do keys Down; done
  wait_for "Skrót: $2 "
  keys Enter
  wait_gone "Lista przedmiotów obrotu"
}

# One component of the recipe: code $1, quantity $2, row $3 of the goods list.
component() {
  pick "$3" "$1"
  wait_for "Nowy składnik"
  keys BSpace BSpace BSpace BSpace BSpace # "1.000" cleared
  type_text "$2"
  keys Enter
  sleep 0.3
  keys Enter # the remark
  wait_for "$1      │   1│"
}

# From the main menu, through "Kartoteki" / "Definicja receptur" on a folder without recipes:
# A000010 realised during an internal receipt, of 2 A000005 and 1 A000007 a unit. Ends with the
# recipes closed, the submenu "Kartoteki" gone.
define_recipe_a000010() {
  keys Home
  for _ in 1 2 3 4 5 6 7 8; do keys Down; done # Kartoteki
  keys Enter
  wait_for "Definicja receptur"
  keys Down Down Down Down Enter
  wait_for "Nie stworzono jeszcze żadnej receptury !"
  keys T
  pick 3 A000010
  wait_for "Sposób realizacji receptury"
  keys Enter # during an internal receipt
  wait_for "Receptura nie posiada żadnej pozycji !"
  keys T
  component A000005 2 1
  keys IC
  wait_for "Czy dodać nowy składnik ?"
  keys T
  component A000007 1 2
  keys Escape
  # The register's key help, on either of its pages.
  local help=("F4/Enter/Tab-Składniki" "Alt+Q-Wyliczenie")
  wait_for_any 20 "${help[@]}"
  keys Escape
  wait_for "Czy kontynuować edycję receptur ?"
  keys N
  wait_gone_all "${help[@]}"
  keys Escape
}

# Sales documents ------------------------------------------------------------------------------

# The header's fields of a sales document as proposed, up to its item editor; no individual
# discount, no price with the margin.
to_items() {
  local n shot
  for ((n = 0; n < 40; n++)); do
    e2e_look
    if [[ $shot == *"Struktura stawkowa"* ]]; then
      settled
      return 0
    elif [[ $shot == *"Wpisać podp. bonif. indywidualnej ?"* ]]; then
      keys N
    elif [[ $shot == *"Podpowiedź ceny z narzutem ?"* ]]; then
      keys N
    else
      keys Enter
    fi
    settled
  done
  e2e_fail "the item editor did not open"
}

# In the document register: a delivery note for AGRO15 with one line ($1 x $2), saved.
new_delivery_note() { dated_delivery_note "" "$1" "$2"; }

# In the document register: a delivery note for AGRO15 dated $1 (empty: as proposed) with one
# line ($2 x $3), saved.
dated_delivery_note() {
  delivery_note_items "$1"
  add_line "$2" "$3"
  save_invoice
}

# In the document register: a new delivery note for AGRO15 dated $1 (empty: as proposed), up
# to its item list.
delivery_note_items() {
  new_document_menu
  keys Enter
  customer_agro15
  keys Enter
  wait_for "Dokument Fa"
  type_text "Wz"
  keys Enter
  wait_for "Wydanie zewnętrzne"
  if [ -n "${1:-}" ]; then
    type_text "${1//./}"
    keys Enter
    wait_for "Data $1  Data dostawy $1"
  fi
  to_items
}

# In the document register of a fresh demo: two delivery notes for AGRO15 saved (WZ 1: 2 x
# A000005, WZ 2: 1 x A000007), then a new invoice for AGRO15 that takes both with F9 (the kind
# Wz, the last week, both marked with Ins), lines not summed. Ends on the invoice's lines, its
# total drawn, not yet saved.
invoice_from_two_delivery_notes() {
  new_delivery_note A000005 2
  wait_for "WZ 1/${E2E_NOW_MY}"
  new_delivery_note A000007 1
  wait_for "WZ 2/${E2E_NOW_MY}"
  # The invoice: both notes copied onto it with F9 (the line editor left first).
  new_invoice_from_register
  to_items
  both_notes_onto_invoice
}

# In a new invoice's item editor for AGRO15, its lines empty: the line editor left and the
# delivery notes WZ 1 and WZ 2 taken with F9 (the kind Wz, the last week, both marked with
# Ins), lines not summed. Ends on the invoice's lines, its total drawn, not yet saved.
both_notes_onto_invoice() { notes_onto_invoice 2 "BRUTTO:          654.94"; }

# The same of the delivery notes WZ 1 to WZ $1 (each marked with Ins); $2 the total to wait for.
notes_onto_invoice() {
  local i
  keys Escape
  settled
  keys F9
  wait_for "Chcesz skopiować dostawy na dokument?"
  keys T
  wait_for "Wybierz dokument"
  keys End
  wait_for "Wz   Wydanie zewnętrzne"
  keys Enter
  wait_for "Okres od...do..."
  keys Enter # the last week, as proposed
  wait_for "Podaj okres"
  keys C-w
  wait_for "Wybierz dokumenty:"
  keys Enter # not yet in the VAT register
  wait_for "Wybór dokumentów"
  wait_for "WZ $1/${E2E_NOW_MY}"
  for ((i = 0; i < $1; i++)); do keys IC; done
  wait_for "■  │ Wz   │ WZ $1/${E2E_NOW_MY}"
  keys Enter
  settled
  if on_screen "Czy sumować powtarzające się pozycje ?"; then keys N; fi
  wait_for "$2"
  settled
}

# One line of a sales document: the goods code, the quantity, the price and discount as proposed;
# $3, when given, is a text to wait for once the quantity is taken (the line's value, a total);
# $4, when given, the goods' name the line must show once the code is taken.
add_line() {
  type_text "$1"
  keys Enter
  wait_for "Naz. ${4:-}"
  type_text "$2"
  sleep 0.4 # a digit typed in the item list waits for a scanner burst
  keys Enter
  if [ -n "${3:-}" ]; then wait_for "$3"; else settled; fi
  keys Enter
  wait_for "% bon."
  keys Enter
  settled
}

# The row of the screen the terminal's cursor stands on (a list's highlighted row).
cursor_row() {
  local at
  at="$(cursor_at)"
  at="${at%%[!0-9]*}" # the row, before the column (a script's own cursor_at may part them by a comma)
  screen | sed -n "$((at + 1))p"
}

# In the pick of a line of the corrected invoice (it opens on the invoice's first line): the
# line of goods $1 taken, the highlight (where the cursor stands) moved down to it one line at a
# time, each move waited for, and the line taken once the highlight stands on it.
pick_invoice_line() {
  local i
  wait_for "$1"
  if [[ "$(cursor_row)" != *"│    1 │ "* ]]; then
    key_taken Home
  fi
  for ((i = 0; i < 50; i++)); do
    if [[ "$(cursor_row)" == *"│ $1 "* ]]; then
      keys Enter
      return 0
    fi
    key_taken Down
  done
  e2e_fail "the highlight did not come to the line of $1: $(screen)"
}

# The header's last field of a correction left with Enter, up to the pick of a line of the
# corrected invoice: it opens by itself on the empty correction, else with Enter in the item
# editor, given once the editor has drawn itself and holds still (an Enter more would take the
# pick's first line).
invoice_line_pick() {
  keys Enter
  wait_for_any 20 "Enter/Ctrl+W-Wybór towaru" "Struktura stawkowa"
  settled
  if ! on_screen "Enter/Ctrl+W-Wybór towaru"; then
    key_taken Enter
  fi
  wait_for "Enter/Ctrl+W-Wybór towaru"
}

# In the document register standing on an invoice: Ins, "Korekta sp. - zwrot od odbiorcy", the
# text $4 shown (the customer or the basis), the header as proposed with the texts from $5 on
# shown after each Enter; then the invoice's line of goods $1 (named $2 in the editor) picked
# and its quantity $3 given back. Ends in the item editor.
return_correction_line() {
  local goods="$1" name="$2" quantity="$3" want
  keys IC
  wait_for "Czy dodać nowy dokument ?"
  keys T
  wait_for "Korekta sp. - zwrot od odbiorcy"
  keys Down Down Down Down
  keys Enter
  wait_for "Korekta - zwrot od odbiorcy"
  wait_for "$4"
  shift 4
  for want in "$@"; do
    keys Enter
    wait_for "$want"
  done
  # The line is picked among the invoice's lines (the picker opens by itself on the empty
  # correction, or with Enter), then its quantity typed.
  invoice_line_pick
  pick_invoice_line "$goods"
  wait_for "Naz. $name"
  type_text "$quantity"
  sleep 0.4 # a digit typed in the item list waits for a scanner burst
  keys Enter
  wait_for "% bon."
  keys Enter
  keys Enter
}

# From the main menu: the menu of the exports for the trade networks ("Wprowadzanie", "Eksport
# dla sieci handlowych"), up to its entry $1 shown.
open_partner_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down Enter
  wait_for "Przegląd i edycja dokumentów"
  keys End Up Up Up Up Enter # the submenu before the brewery exchange
  wait_for "$1"
}

# Orders -----------------------------------------------------------------------------------------

# From the main menu: the menu of customer orders ("Wprowadzanie", "Zamówienia", "Zamówienia
# odbiorców wg dokumentów").
open_customer_orders_menu() {
  wait_for "$MAIN_MENU"
  keys Home Down Down
  keys Enter
  wait_for "Usuwanie dokumentów"
  keys End
  keys Enter
  wait_for "Zamówienia odbiorców wg dokumentów"
}

# From the main menu: the order register of AGRO15, empty, offers a new order at once: up to its
# header.
# The program started on the demo folder (operator 1, enterprise 0001, plant 1) and a new
# customer order for AGRO15 opened on its item list.
start_agro15_order() {
  e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
  new_order_for_agro15
  to_items
}

new_order_for_agro15() {
  open_customer_orders_menu
  keys Home
  keys Enter
  wait_for "Kontrahenci wszyscy"
  wait_for "AGRO15"
  keys Enter
  wait_for "Czy dodać nowe zamówienie ?"
  keys T
  wait_for "Kontrahent: AGRO15"
}

# The reservation window of an order's save ("Rezerwacja towarów" shown): its one line reserved
# whole ($1, the quantity as the window shows it) and the reservation saved. The edited line
# shows its new reserved quantity before the save: the list pans to that column.
reserve_order_line() {
  keys Enter
  wait_for "Czy dokonać edycji rezerwacji ?"
  keys T
  wait_for "Nowa ilość zarezerwowana:         $1"
  keys Enter
  settled
  on_screen "│ Nowa ilość" || e2e_fail "the new reserved quantity is not shown: $(screen)"
  [[ "$(screen_line "│    1 │")" =~ [[:space:]]${1//./\.}[[:space:]]*│║$ ]] ||
    e2e_fail "the line does not show its new reserved quantity $1: $(screen)"
  keys C-w
  wait_for "Czy zapisać rezerwację ?"
  keys T
}

# In a sales document's item list on an empty line: the goods $1, the quantity $2, the price $3
# typed when given (as proposed when empty), the discount percent $4 typed when given; the
# line's further fields as they stand, up to the list again.
typed_line() {
  type_text "$1"
  keys Enter
  wait_for "Naz. "
  type_text "$2"
  sleep 0.4 # a digit typed in the item list waits for a scanner burst
  keys Enter
  settled
  if [ -n "${3:-}" ]; then type_text "$3"; fi
  keys Enter
  wait_for "% bon."
  if [ -n "${4:-}" ]; then type_text "$4"; fi
  keys Enter
  settled
  local n
  for ((n = 0; n < 5; n++)); do
    on_screen "Lp.│ Towar" && return 0
    keys Enter
    settled
  done
}

# The new customer order being edited (the first of the month, "ZM 1/..."): saved with its
# reservation as the save proposes it, approved for realisation (F2) unless the save approved
# it already, and the program left.
save_approved_first_order() {
  to_save_choice
  keys Enter
  SAVE_ANSWERS=("═Pierwszy format dokumentu═|Enter" "═Drugi format dokumentu═|Enter"
    "${SAVE_ANSWERS[@]}")
  answer_until "Rezerwacja towarów"
  keep_proposed_reservation
  first_order_approved_to_the_end
}

# The reservation window of an order's save ("Rezerwacja towarów" shown): the reservation saved
# as the save proposes it.
keep_proposed_reservation() {
  keys C-w
  wait_for "Czy zapisać rezerwację ?"
  keys T
}

# The first order of the month ("ZM 1/...") past its reservation: its save finished, the order
# approved for realisation in the register (approve_listed_order) and the program left.
first_order_approved_to_the_end() {
  answer_until "ZM 1/${E2E_NOW_MY}"
  if on_screen "Zamówienie nie dopuszczone do realizacji !"; then keys Enter; fi
  wait_gone "Przekroczony limit należności."
  wait_for "│Zm        │ ZM 1/${E2E_NOW_MY}"
  approve_listed_order
  keys Escape
  settled
  escape_to_the_end
  e2e_expect_end 0
}

# The order under the cursor of the orders register approved for realisation (F2), unless its
# save approved it already, and the register left for "Zamówienia odbiorców wg dokumentów".
approve_listed_order() {
  keys F2
  wait_for "Chcesz zmienić status dokumentu ?"
  if on_screen "Status: niedopuszczony do realizacji"; then keys T; else keys N; fi
  wait_gone "Chcesz zmienić status dokumentu ?"
  settled
  keys Escape
  settled
  if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
  wait_for "Zamówienia odbiorców wg dokumentów"
}

# An invoice's first line, copied from an order, lowered to the quantity $1: the goods code
# kept, the quantity typed; the caller then answers what the quantity raises.
lower_copied_line() {
  settled
  keys Enter
  settled
  keys Enter
  settled
  type_text "$1"
  sleep 0.4 # a digit typed in the item list waits for a scanner burst
  keys Enter
}

# The lowered line's price and discount as they stand, the invoice showing $1 (its "BRUTTO:"
# line), then saved with the order's additional data up to "Utworzyć zamówienie ?".
save_lowered_invoice() {
  wait_for "% bon."
  keys Enter
  settled
  keys Enter
  wait_for "$1"
  settled
  SAVE_ANSWERS+=("Chcesz przepisać dodatkowe dane z zamówienia?|Enter|!"
    "Dane dodatkowe z zamówienia zostały skopiowane|Enter|!")
  to_save_choice
  keys Enter
  finish_save "Utworzyć zamówienie ?"
}

# The order for the rest being edited: saved with its reservation as proposed (the answers $@
# added for what follows the reservation), the orders register left and the program left.
save_rest_order_to_the_end() {
  to_save_choice
  keys Enter
  answer_until "Rezerwacja towarów"
  keep_proposed_reservation
  SAVE_ANSWERS+=("$@")
  answer_until "Ins-Dodanie dokumentu"
  keys Escape
  settled
  if on_screen "Czy kontynuować przegląd ?"; then keys N; fi
  settled
  escape_to_the_end
  e2e_expect_end 0
}

# A stocktaking count sheet saved from its browse (Ctrl+W) as it is, printed in its first format
# to no device, until the main menu; the answers given ("text|keys") follow the save's own.
save_count_sheet() {
  keys C-w
  answer_until "$MAIN_MENU" \
    "Czy zapisać dane ?|T" \
    "Czy dokonać sumowania powtarzających się pozycji ?|N" \
    "Czy pomijać przy zapisie zerowe pozycje ?|T" \
    "═Pierwszy format dokumentu═|Enter" \
    "Informacje dodatkowe|C-w" \
    "Liczba egzemplarzy|Escape" \
    "Urządzenie wyjściowe|Escape" \
    "$@"
}

# A document's packaging window (Ctrl+F5) while it has no packaging: a new line, the packaging
# $1 picked in the packaging list its code opens.
new_packaging_line() {
  keys C-F5
  wait_for "Czy dodać nowe opakowanie ?"
  keys T
  wait_for "Wprowadź dane opakowania"
  type_text "$1"
  keys Enter
  wait_for "[Wg skrótu]"
  keys Enter
}

# The packaging form of the window's line left with Ctrl+W: where the code's check offers the
# lots' list again, it is answered with the key $1 (Enter takes the lot's price, Escape keeps the
# price typed) and the form left; then the packaging window stands.
leave_packaging_form() {
  local i
  keys C-w
  for ((i = 0; i < 100; i++)); do
    if on_screen "Ilość towaru       Cena zakupu"; then
      keys "$1"
      wait_gone "Ilość towaru       Cena zakupu"
      settled
      on_screen "Wprowadź dane opakowania" && keys C-w
      break
    fi
    on_screen "Wprowadź dane opakowania" || break
    sleep 0.05
  done
  wait_gone "Wprowadź dane opakowania"
  wait_for "Opakowania zwrotne"
}

# From the menu: the advance invoice's header for AGRO15 up to the chain question.
advance_header() {
  if ! on_screen "═Faktury zaliczkowe═"; then
    wait_for "$MAIN_MENU"
    keys Home Down Down
    keys Enter
    wait_for "Faktury zaliczkowe"
    keys Home Down Down Down
    keys Enter
    wait_for "═Faktury zaliczkowe═"
  fi
  wait_for "Wystawienie"
  keys Home Down Down
  keys Enter
  customer_agro15
  keys Enter
  wait_for "Dokument Fa"
  keys Enter
  wait_for "Data $(date +%d.%m.%Y)"
  keys Enter
  wait_for "Chcesz rozpocząć nowy ciąg faktur zaliczkowych?"
  settled
}
# The rest of the header as proposed: the note on gross VAT, the number, no discount or markup.
header_rest() {
  wait_for "będzie liczony od wartości BRUTTO!"
  keys Enter
  wait_for "Nr FV"
  keys Enter
  wait_for "Wpisać podp. bonif. indywidualnej ?"
  keys Enter
  wait_for "Podpowiedź ceny z narzutem ?"
  keys Enter
}

# From the menu: a new advance invoice for AGRO15 starting a new chain, its header as proposed:
# the note of the new chain (a key or its time closes it), then the stock question answered no
# (the advance leaves the stock to a later document of the chain), up to the items.
new_advance_chain_header() {
  advance_header
  keys T
  wait_for "Zostanie założony nowy ciąg"
  local i shot
  for ((i = 0; i < 100; i++)); do
    e2e_look
    if [[ $shot == *"Chcesz teraz przeprowadzić aktualizację?"* ]]; then
      settled
      keys N
      break
    fi
    [[ $shot == *"Zostanie założony nowy ciąg"* ]] && keys Enter
    sleep 0.2
  done
  header_rest
}

# The credit limit of AGRO15 set to $1 in the customer table of the enterprise 0001 (an outside
# writer, python3-dbf).
# The credit limit's setting of the demo folder: $data (the enterprise 0001's data folder), $PY,
# $fixture (ZEL_E2E_FIXTURE) and $file (the parameters of plant 1) set for the script, the
# parameters given as name and value pairs set through the fixture helper, AGRO15's limit 1000.
credit_limit_setting() {
  data="$cfg/P0001"
  PY=/usr/bin/python3
  [ -d "$data" ] || e2e_fail "no data folder of the enterprise 0001"
  fixture="${ZEL_E2E_FIXTURE:-}"
  [ -x "$fixture" ] || e2e_fail "no fixture helper (ZEL_E2E_FIXTURE)"
  file="$(param_file 0001 1)"
  while [ "$#" -ge 2 ]; do
    "$fixture" "$cfg" 0001 1 param "$file" "$1" "$2" || e2e_fail "$1 not set"
    shift 2
  done
  agro15_credit_limit 1000
}

agro15_credit_limit() {
  /usr/bin/python3 - "$cfg/P0001" "$1" <<'PY' || e2e_fail "the limit of AGRO15 could not be set"
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/KONTRAHE.dbf', codepage='cp852')
t.open(dbf.READ_WRITE)
n = 0
for r in t:
    if not dbf.is_deleted(r) and r.skrot.strip() == 'AGRO15':
        with r:
            r.limit_z = float(sys.argv[2])
        n += 1
assert n == 1, n
PY
}
