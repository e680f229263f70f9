#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers, runs every test, then checks the links
# of the program: no area calls another by a routine's name, and every routine the program calls
# by name is registered in it.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
# Areas reach each other through their headers: no routine of another area is called by name.
(cd "$root" && python3 ../shared/tools/crossarea_calls.py)
"$root/scripts/build.sh" "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DZEL_SANITIZE=ON -DZEL_WERROR=ON
cd "$root/build-test"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure -j "$(nproc)"
echo "Routines called by name and not registered:"
"$root/build-test/app/zelmoran" --check
