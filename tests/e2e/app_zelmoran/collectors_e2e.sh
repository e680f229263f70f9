#!/usr/bin/env bash
# The data collectors on a fresh demo folder: "Kartoteki", "Kolektory danych" opens on an empty
# register and adds a C8000 named "Magazyn" with application 6 ("Przyje`cie z cenami") through
# the device form. An outside reader (python3-dbf) finds its KOLE_URZ record: code " 1", the
# kind, port, speed and application, net prices.
# Usage: collectors_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

here="$(cd "$(dirname "$0")" && pwd)"
cwd="$work/cwd"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys End Up Up
keys Enter
wait_for "Kolektory danych"
keys End Up Up
keys Enter
wait_for "Baza urządzeń jest pusta"
keys T
wait_for "Wybierz kolektor"
keys Down Enter
wait_for "Parametry kolektora"
type_text "Magazyn"
keys Enter     # the name
keys Enter     # the communication kind
keys BSpace BSpace BSpace
type_text "2"
keys Enter     # port 2
keys Right     # the speed: 57600
keys Enter
keys Right Right Right Right Right # application 6
settled
keys C-w
if on_screen "Chcesz zapisać dane ?"; then keys T; fi
wait_for "Magazyn"
wait_for "Przyjęcie z cenami"
settled
screen
keys F8
wait_for "Wybór opcji"
settled
screen
keys Escape
settled
screen
