#!/usr/bin/env bash
# The document kinds of a van-sales device on a fresh demo folder: the device's invoices given
# first the office's invoice kind "Fa" and then the van's own kind "Fs". A device's kinds take
# its numbering template for every document of the kind in the branch, so before the template
# is written the operator is shown which kinds change their numbering: answered Nie, the
# office's "Fa" keeps "FV ****/@@/!!!!"; answered Tak for "Fs", the van's kind takes
# "****/V1/!!!!" and the office's kinds keep theirs. An outside reader (python3-dbf) reads
# DOKUMENT and SETSLO after each step.
# Usage: vansales_kinds_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/app_zelmoran/e2e_lib.sh"
e2e_setup "$@"

source "$(dirname "$0")/vansales_steps.sh"

register_device_with_warehouse_2

templates() {
  "$PY" - "$data" "$@" <<'PY'
import sys
from vansales_tables import rows
data, want = sys.argv[1], dict(a.split('=', 1) for a in sys.argv[2:] if '=' in a and a[0] != '@')
got = {r.dokument.strip(): r.szablon.strip() for r in rows(data, 'DOKUMENT')}
for kind, szablon in want.items():
    assert got.get(kind) == szablon, (kind, got.get(kind), szablon)
doki = [a[1:] for a in sys.argv[2:] if a[0] == '@']
if doki:
    (device,) = rows(data, 'SETSLO')
    assert device.doki[:3] == doki[0], device.doki
PY
}

# The device's invoices ("Faktury:", the first row) given the kind typed by its letter ($1
# presses of F, each the next kind of the list after the one the row holds: Fa, then the van's
# Fs), the list stored with Ctrl+W and the first template chosen.
give_invoice_kind() {
  wait_for "Van 1"
  keys M-F4
  wait_for "Wprowadź dokumenty urządzenia SET"
  settled
  for _ in $(seq "$1"); do keys F; settled; done
  wait_for "$2"
  keys C-w
  wait_for "Wybierz szablon numeru dokumentów SETa:"
  keys Enter
}

start_in_register
give_invoice_kind 1 "Faktura VAT"
wait_for "takż"
wait_for "Fa  Faktura VAT"
on_screen "FV ****/@@/!!!!  -> ****/V1/!!!!" || e2e_fail "the change of Fa's template is not shown"
wait_for "Zmienić szablon numeru tych dokumentów ?"
keys N
wait_gone "Zmienić szablon numeru tych dokumentów ?"
leave_register
templates "@Fa " "Fa=FV ****/@@/!!!!" "Fk=FK ****/@@/!!!!" "Fs=FS ****/@@/!!!!" ||
  e2e_fail "answered Nie, a template changed or the kind was not stored"

start_in_register
give_invoice_kind 1 "Faktura VAT z SETa"
wait_for "Fs  Faktura VAT z SETa"
wait_for "Zmienić szablon numeru tych dokumentów ?"
keys T
wait_gone "Zmienić szablon numeru tych dokumentów ?"
leave_register
templates "@Fs " "Fa=FV ****/@@/!!!!" "Fs=****/V1/!!!!" "Wz=WZ ****/@@/!!!!" ||
  e2e_fail "the van's kind did not take the device's template, or an office kind changed"
echo "ok"
