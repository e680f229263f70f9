#!/usr/bin/env bash
# A report printed to a file proposes its own title as the file's name: the stock statement from
# the main menu ("Zestawienia", "Zestawienia towarowe", "Stany magazynowe") on the demo data
# folder, printed to "Plik" with the name the window proposes taken by Enter, is written under
# that name in the station folder. Printed again, the window asks before replacing the file:
# "Nie" and Esc leave the file as it was, "Tak" replaces it with the statement.
# Usage: print_file_name_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/reports_e2e_lib.sh"
e2e_setup "$@"

proposed="ZESTAWIENIE_STANOW_MAGAZYNOWYCH_NA_DZIEN_"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
open_reports_entry "Wykazy obrotów" 11
wait_for "Dokumenty dla towarów"
# The stock statement stands two above the last entry.
keys End
keys Up
keys Up
keys Enter
wait_for "Parametry zestawienia"
wait_for "WYDRUKI"

# "WYDRUKI", the device "Plik": the name proposed is the statement's title with its date.
to_file_window() {
  keys End
  keys Enter
  settled
  keys Down Down Enter
  wait_for "Nazwa pliku: $proposed"
}
# Back on the parameter screen once the print is over (the quantities per unit not wanted).
back_to_parameters() {
  for _ in $(seq 100); do
    if on_screen "Czy pokazać ilości"; then keys n; fi
    if on_screen "Ilości w poszczególnych"; then keys Escape; fi
    on_screen "WYDRUKI" && ! on_screen "Nazwa pliku:" && ! on_screen "Wydruk do pliku" && break
    sleep 0.2
  done
  wait_for "Parametry zestawienia"
  settled
}

to_file_window
keys Enter
back_to_parameters
shopt -s nullglob
files=("$rep"/"$proposed"*.TXT)
[ ${#files[@]} -eq 1 ] || e2e_fail "not one file of the proposed name in $rep: $(ls "$rep")"
report="${files[0]}"
name="$(basename "$report")"
grep -aq "MAGAZYNOWYCH na dzie" "$report" || e2e_fail "$name does not hold the statement"
statement="$(cat "$report")"

# Again, the file there: "Nie", then Esc to the name asked again: the file stays as it was.
printf 'poprzedni wydruk' >"$report"
to_file_window
keys Enter
wait_for "Plik $name"
wait_for "Zastąpić istniejący plik?"
keys n
wait_for "Nazwa pliku: $name"
keys Escape
back_to_parameters
[ "$(cat "$report")" = "poprzedni wydruk" ] || e2e_fail "$name was replaced after Nie"

# "Tak": the statement replaces the file.
to_file_window
keys Enter
wait_for "Zastąpić istniejący plik?"
keys t
back_to_parameters
[ "$(cat "$report")" = "$statement" ] || e2e_fail "$name was not replaced after Tak"

keys Escape
wait_gone "Parametry zestawienia"
wait_for "Dokumenty dla towarów"
keys Escape
wait_gone "Dokumenty dla towarów"
wait_for "$MAIN_MENU"
keys Escape
leave_program
e2e_expect_end 0
echo "ok"
