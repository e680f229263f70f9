#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers, runs every test, then checks the links
# of the program: every routine it calls by name is registered in it.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DZEL_SANITIZE=ON -DZEL_WERROR=ON
cd "$root/build-test"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure -j "$(nproc)"
echo "Routines called by name and not registered:"
"$root/build-test/app/zelmoran" --check
