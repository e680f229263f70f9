#!/usr/bin/env bash
# The terminal's cursor in the repricing's parameter window ("Procentowe przeliczenie cen -
# parametry"), on a fresh demo folder: it opens on "Podstawa wyliczenia ceny:" (an option field,
# highlighted) with the cursor at that field's value, and Enter moves both to "Zmiana ceny
# sprzedaży 1:". A terminal that cannot hide its cursor shows it there, so a Space typed goes to
# the field the cursor shows. Esc leaves the window and the generator with no price changed.
# Usage: repricing_cursor_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

stock="$(find "$cfg" -ipath '*/P0001/STAN_MAG.dbf' | head -n 1)"
[ -n "$stock" ] || e2e_fail "no STAN_MAG of 0001"
before="$(sha256sum <"$stock")"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home
for _ in 1 2 3 4 5 6 7 8; do keys Down; done # Kartoteki
keys Enter
wait_for "Przecena towarów na magazynie"
for _ in 1 2 3 4 5 6 7; do keys Down; done
keys Enter
generator_shown 30
settled
keys F10
wait_for "Czy zmienić ceny wszystkich towarów?"
keys T
wait_for "Wybierz sposób przeceny"
keys Enter
wait_for "Procentowe przeliczenie cen - parametry"
settled
cursor_on "Podstawa wyliczenia ceny:"
keys Enter
settled
cursor_on "Zmiana ceny sprzedaży 1:"
keys Escape
wait_gone "Procentowe przeliczenie cen - parametry"
for ((i = 0; i < 60; i++)); do
  if on_screen_any "${GENERATOR_HELP[@]}"; then break; fi
  if on_screen "Wybierz sposób przeceny"; then keys Escape; fi
  sleep 0.1
done
leave_generator
generator_gone
wait_for "Zerowanie ilości zdjętych"
keys Escape
wait_gone "Zerowanie ilości zdjętych"
leave_program
e2e_expect_end 0
[ "$(sha256sum <"$stock")" = "$before" ] || e2e_fail "leaving the window changed the stock table"
echo ok
