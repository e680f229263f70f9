#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers, runs every test, then checks the links
# of the program: no area calls another by a routine's name, and every routine the program calls
# by name is registered in it.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
# The checks of the sources run while the build folder is configured (which keeps one processor
# busy): their output is shown, and a failure fails the run, once the build is done.
checks_log="$(mktemp)"
(
  set -e
  # Areas reach each other through their headers: no routine of another area is called by name.
  (cd "$root" && python3 ../shared/tools/crossarea_calls.py)
  # Each area includes only the areas below it in the order of layers.txt (ARCHITECTURE.md's table).
  python3 "$root/scripts/check_layers.py" "$root"
  # Numbers are read and written the same under any locale (a Polish station's decimal comma):
  # no locale-dependent reader or writer in the program's sources.
  python3 "$root/scripts/check_locale.py" "$root"
) >"$checks_log" 2>&1 &
checks=$!
# The sanitizer build is compiled with clang: its instrumented code costs about half the processor
# time GCC's does, with the same checks. ZEL_COMPILER=gcc builds it with GCC (the folder is then
# configured afresh; both compilers build without warnings).
case "${ZEL_COMPILER:-clang}" in
  clang) cc=clang cxx=clang++ ;;
  gcc) cc=gcc cxx=g++ ;;
  *) echo "ZEL_COMPILER is clang or gcc, not ${ZEL_COMPILER}" >&2; exit 2 ;;
esac
compiler=(-DCMAKE_C_COMPILER="$(command -v "$cc")" -DCMAKE_CXX_COMPILER="$(command -v "$cxx")")
# Line tables only (-g1): sanitizer reports keep their file and line, and the build is lighter.
# The benchmarks, which the run does not run, are left out of the build (ZEL_BENCH_IN_ALL=OFF):
# `cmake --build build-test --target bench_<name>` still builds one.
build_status=0
"$root/scripts/build.sh" "$root/build-test" "${compiler[@]}" -DCMAKE_BUILD_TYPE=Debug -DZEL_SANITIZE=ON \
  -DZEL_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZEL_BENCH_IN_ALL=OFF || build_status=$?
checks_status=0
wait "$checks" || checks_status=$?
cat "$checks_log"
rm -f "$checks_log"
if [ "$checks_status" -ne 0 ]; then
  exit "$checks_status"
fi
if [ "$build_status" -ne 0 ]; then
  exit "$build_status"
fi
cd "$root/build-test"
# The tests' temporary folders go to a memory file system when there is one with room (at least
# 1 GB free; a whole run holds some tens of megabytes there at once): the tests make, force to
# disk and remove their data folders thousands of times, which on a disk costs the system's time
# and the wait for every forced write. What the tests check stays the same (a killed process's
# writes are in the page cache either way).
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
  [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -ge $((1024 * 1024)) ]; then
  TMPDIR="$(mktemp -d /dev/shm/zel-tests.XXXXXX)"
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A text cut on its way into a field (a table's character field, a form's field) fails the test
# binary's test that cut it and, through the program's error output, the end-to-end script; the
# program a user runs cuts as it always has.
export ZEL_STRICT_FIELDS=1
# The tests in two rounds. First those that keep a processor busy (the test binaries' cases,
# the kill tests among them): two more at once than there are processors. Then the end-to-end
# scripts, which spend most of their time waiting for the program's screen: ten more at once
# than there are processors, or on a small machine the processors would idle meanwhile (on two
# processors, eight at once kept them busy little more than a third of the round; twelve at once
# take the round from about 210 to about 156 seconds for the same processor time).
cpus="$(nproc)"
if ! ctest --output-on-failure -E '^e2e_' -j "$((cpus + 2))"; then
  exit 1
fi
# The benchmarks are compiled meanwhile at the lowest priority, in the time the scripts leave the
# processors idle: none runs here, but one that no longer builds fails the run.
bench_log="$(mktemp)"
bench_targets=
if ninja -C "$root/build-test" -t targets all >"$bench_log" && grep -q '^bench/all:' "$bench_log"; then
  bench_targets=bench/all
fi
nice -n 19 ninja -C "$root/build-test" $bench_targets >"$bench_log" 2>&1 &
bench=$!
if ! ctest --output-on-failure -R '^e2e_' -j "$((cpus + 10))"; then
  # The end-to-end scripts drive the program through tmux, whose server now and then dies
  # under the load of the parallel run ("server exited unexpectedly"). When only such scripts
  # failed, they run once more, one at a time; any other failure fails the run.
  failed="Testing/Temporary/LastTestsFailed.log"
  if [ -s "$failed" ] && ! grep -qv ':e2e_' "$failed"; then
    echo "End-to-end scripts run again alone: $(cut -d: -f2 "$failed" | tr '\n' ' ')"
    ctest --output-on-failure --rerun-failed
  else
    exit 1
  fi
fi
bench_status=0
wait "$bench" || bench_status=$?
if [ "$bench_status" -ne 0 ]; then
  echo "The benchmarks do not build:"
  cat "$bench_log"
  exit "$bench_status"
fi
rm -f "$bench_log"
echo "Routines called by name and not registered:"
status=0
missing="$("$root/build-test/app/zelmoran" --check)" || status=$?
if [ -n "$missing" ]; then echo "$missing"; else echo "  none"; fi
exit "$status"
