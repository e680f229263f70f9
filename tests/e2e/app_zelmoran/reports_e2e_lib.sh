# What the report scripts share, sourced after e2e_lib.sh: printing from the report generator's
# screen to a file of the working folder and waiting for the whole printout, and the outside
# reader's sums of the documents (reports_sums.py beside this file).

# F10 runs the report; the device "Plik" (third) and the file's name.
print_to_file() {
  keys F10
  settled
  choose_file_device "$1"
}

# Waits until the printout $1 ends with the program's advertising line (or, with $2 given, holds
# that text; "" for any text at all).
wait_report() {
  local mark="${2-ZELMORAN}"
  for _ in $(seq 100); do [ -s "$1" ] && grep -q "$mark" "$1" && break; sleep 0.2; done
  [ -s "$1" ] || e2e_fail "no report file"
}

REPORTS_PY_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
