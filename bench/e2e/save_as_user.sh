#!/usr/bin/env bash
# A 5-line sales invoice saved in the program as a user does it, on a fresh demo folder (with
# the demo's postings to the book, the VAT register and settlements), every question of the
# save answered as soon as it shows. The program notes in a log how long it worked between the
# keys and how long it paused on its own; the figures are what the user waits for from the save
# key to the register showing the new invoice, the script's own reaction time left out, and the
# processor time the program used meanwhile.
# Usage: save_as_user.sh <zelmoran> <brelstan> <app_memcheck> [runs]
set -euo pipefail
source "$(dirname "$0")/../../tests/e2e/app_zelmoran/e2e_lib.sh"
runs="${4:-3}"
e2e_setup "$1" "$2" "$3"

busy="$work/busy.log"
e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1 ZEL_BUSY_LOG="$busy"
open_document_register

# Sums the log's figures from the line numbered $1 on: "busy pause" in milliseconds.
sum_from() {
  awk -v from="$1" 'NR >= from { s[$1] += $2 } END { printf "%.1f %.1f\n", s["busy"], s["pause"] }' "$busy"
}

# The program's own processor time so far, in milliseconds (user and system): on a loaded
# machine its busy time stretches with the wait for a processor, its processor time does not.
program_pid=$(pgrep -P "$(tmux -S "$sock" list-panes -t "$S" -F '#{pane_pid}')" | head -n 1)
cpu_ms() {
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%.0f\n", ($12 + $13) * 1000 / hz }' \
    "/proc/$program_pid/stat"
}

number=3
for ((run = 1; run <= runs; run++)); do
  new_invoice_from_register "/12/2026"
  for want in "Podpowiedź ceny z narzutem ?" "Struktura stawkowa"; do
    keys Enter
    wait_for "$want"
  done
  first=1
  for code in A000005 T000001 A000010 M000013 A000007; do
    [ "$first" = 1 ] || keys Down
    first=0
    settled
    type_text "$code"
    keys Enter
    wait_for "Naz."
    type_text "1"
    sleep 0.4 # a digit typed in the item list waits for a scanner burst
    keys Enter # the quantity
    settled
    keys Enter # the price as proposed
    settled
    keys Enter # no discount of the line's own
    settled
  done
  wait_for "BRUTTO:"
  keys Home
  settled
  to_save_choice
  from=$(($(wc -l <"$busy") + 1))
  cpu_from=$(cpu_ms)
  start=$(date +%s.%N)
  keys Enter
  finish_save
  wait_for "FV $number/12/2026"
  settled
  end=$(date +%s.%N)
  cpu=$(($(cpu_ms) - cpu_from))
  read -r b p < <(sum_from "$from")
  printf 'save %d: program busy %s ms, own pauses %s ms, processor %d ms (script wall %.0f ms)\n' \
    "$run" "$b" "$p" "$cpu" "$(echo "($end - $start) * 1000" | bc -l)"
  number=$((number + 1))
done
keys Escape
if screen | grep -qF "Czy kontynuować przegląd ?"; then keys N; fi
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
