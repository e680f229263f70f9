#!/usr/bin/env bash
# A configure with nothing changed rewrites no generated source, so that a start of the program
# after it (run.sh configures at every start) compiles and links nothing again.
# Usage: configure_twice.sh <source folder>
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
configure() {
  cmake -S "$src" -B "$work/build" -G Ninja -DZEL_BENCH=OFF >"$work/cmake.out" 2>&1 || {
    cat "$work/cmake.out"
    exit 1
  }
}
configure
generated="$work/build/zel_program.cpp"
[ -f "$generated" ] || { echo "FAIL: no $generated"; exit 1; }
before="$(stat -c %y "$generated")"
sleep 1.1
configure
after="$(stat -c %y "$generated")"
[ "$before" = "$after" ] || { echo "FAIL: the configure rewrote $generated"; exit 1; }
echo "PASS"
