#!/usr/bin/env bash
# A serial task for a monthly invoice made and run from the menu on a fresh demo folder
# ("Wprowadzanie", "Seryjne wystawianie dokumentów"): the empty register offers a new task, the
# last demo invoice is chosen as its base document, the form makes it monthly on today's day of
# the month; the task is due today and Ctrl+Ins runs it automatically. An outside reader
# (python3-dbf) then finds one new invoice of that kind with the next number, and the task
# standing on it with its next term a month later.
# Usage: serial_documents_e2e.sh <zelmoran> <brelstan> <app_memcheck>
set -euo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$@"

data="$cfg/P0001"
PY=/usr/bin/python3

# The base document: the last demo invoice "Fa " (its reference and number); today's day.
read -r odn nr < <("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
fa = [r for r in t if not dbf.is_deleted(r) and r.dokument == 'Fa ']
print(fa[-1].odnosnik.strip(), fa[-1].nr_dowodu.strip().replace(' ', '_'))
PY
)
nr="${nr//_/ }"
# The live headers now and the last own number of the kind.
read -r headers counter < <("$PY" - "$data" <<'PY'
import sys
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
t = dbf.Table(sys.argv[1] + '/NAGLOWEK.dbf', codepage='cp852')
t.open()
k = dbf.Table(sys.argv[1] + '/DOKUMENT.dbf', codepage='cp852')
k.open()
fa = [r for r in k if not dbf.is_deleted(r) and r.dokument == 'Fa ' and r.zaklad == '1']
print(len([r for r in t if not dbf.is_deleted(r)]), int(fa[0].nr_dow_os))
PY
)
day="$(date +%d)"

e2e_start ZEL_OPERATOR=1 ZEL_PRZEDS=0001 ZEL_ZAKLAD=1
wait_for "$MAIN_MENU"
keys Home Down Down
keys Enter
wait_for "Seryjne wystawianie dokumentów"
keys Home Down Down Down Down Down
keys Enter
wait_for "Rejestr dokumentów seryjnych jest pusty" 30
keys Enter
wait_for "Wybierz dokument"
keys Enter
wait_for "Okres od...do..."
keys Enter
wait_for "Podaj okres"
keys C-w
wait_for "Wybór dokumentu"
wait_for "$nr"
keys Enter
# The form: the cycle kind monthly, the end of the period, the day of the month today's.
wait_for "Data wykonania zadania:"
keys Down
keys Space Space Space
wait_for "Data końcowa:"
keys Down Down
type_text "31122030"
keys Enter
settled
keys Enter
settled
type_text "$day"
keys Enter
settled
keys C-w
wait_for "Chcesz zapisać dane ?"
keys Enter
wait_gone "Ctrl_W/Esc-Wyjście"
wait_for "│* │ $(date +%d.%m.%Y) │ Fa  $nr"
keys C-IC
wait_for "Wybierz sposób wykonania zadania"
keys A
# The new invoice is not printed here (its copies given up).
wait_for "Liczba egzemplarzy" 60
keys Escape
wait_for "Raport z wykonania zadań" 60
wait_for "Utworzony nowy dokument"
# The outcome ("Ok") stands beside the task on the first screen; F6 prints the report.
wait_for "│ Ok"
keys F6
wait_for "Urządzenie wyjściowe"
keys Down Enter
wait_for "Zadanie/Miejsce powstania błędu"
wait_for "Utworzony nowy dokument"
keys Escape
wait_gone "Zadanie/Miejsce powstania błędu"
wait_for "F6-Wydruk,Esc/Ctrl+W-Koniec przeglądania"
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
wait_gone "Raport z wykonania zadań"
wait_for "Seryjne wystawianie dokumentów"
keys Escape
wait_for "Czy kontynuować przegląd ?"
keys N
wait_for "$MAIN_MENU"

"$PY" - "$data" "$odn" "$headers" "$counter" <<'PY' || e2e_fail "the task did not issue its invoice"
import sys, datetime
sys.path.insert(0, '/usr/lib/python3/dist-packages')
import dbf
data, base, headers, counter = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
n = dbf.Table(data + '/NAGLOWEK.dbf', codepage='cp852')
n.open()
live = [r for r in n if not dbf.is_deleted(r)]
assert len(live) == headers + 1, (len(live), headers)
new = live[-1]
assert new.dokument == 'Fa ', new.dokument
assert new.odnosnik.strip() != base
assert new.data_dok == datetime.date.today(), new.data_dok
k = dbf.Table(data + '/DOKUMENT.dbf', codepage='cp852')
k.open()
fa = [r for r in k if not dbf.is_deleted(r) and r.dokument == 'Fa ' and r.zaklad == '1']
assert int(fa[0].nr_dow_os) == counter + 1, (fa[0].nr_dow_os, counter)
f = dbf.Table(data + '/FAKT_SER.dbf', codepage='cp852')
f.open()
tasks = [r for r in f if not dbf.is_deleted(r)]
assert len(tasks) == 1, len(tasks)
t = tasks[0]
assert t.odn_baz.strip() == base, t.odn_baz
assert t.odn_biez.strip() == new.odnosnik.strip(), (t.odn_biez, new.odnosnik)
assert t.okres.startswith('M  1'), t.okres
today = datetime.date.today()
y, m = (today.year + 1, 1) if today.month == 12 else (today.year, today.month + 1)
import calendar
nxt = datetime.date(y, m, min(today.day, calendar.monthrange(y, m)[1]))
assert t.d_plan == nxt, (t.d_plan, nxt)
assert t.zazn in (' ', ''), repr(t.zazn)
PY
# The register's mark table and the run's log (the process's name followed by "s" and "o")
# are erased when they close.
if ls "$data" | grep -qiE '^_WRK[0-9]+[so]\.(dbf|cdx)$'; then
  e2e_fail "a work table of the register was left: $(ls "$data" | grep -iE '^_WRK')"
fi

keys Escape
settled
echo "serial documents: OK"
