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
  clang) cc=clang cxx=clang++ trap=ON ;;
  gcc) cc=gcc cxx=g++ trap=OFF ;;
  *) echo "ZEL_COMPILER is clang or gcc, not ${ZEL_COMPILER}" >&2; exit 2 ;;
esac
# With clang the undefined-behaviour checks are trap instructions (ZEL_UBSAN_TRAP, cmake/zel.cmake):
# the same checks, a smaller program and lighter process starts.
compiler=(-DCMAKE_C_COMPILER="$(command -v "$cc")" -DCMAKE_CXX_COMPILER="$(command -v "$cxx")"
  -DZEL_UBSAN_TRAP="$trap")
# Line tables only (-g1): sanitizer reports keep their file and line, and the build is lighter.
# The benchmarks, which the run does not run, are left out of the build (ZEL_BENCH_IN_ALL=OFF):
# `cmake --build build-test --target bench_<name>` still builds one.
# Most of the tests' processor time went to code compiled without optimisation: the inline code
# of the standard and platform headers (strings, the value's variant), compiled once per build
# folder, and the platform's lowest layers (values, texts, files, expressions, tables), which
# every test runs through. Those are compiled with -O1, the rest as before; the sanitizers'
# checks are the same at -O1 (the level their makers advise). On two processors the test
# binaries' cases took 303 s instead of 516 s, for about 20 s more of compiling.
# The test binaries' own code is compiled without debug information (-g0): their compile took
# an eighth less processor time; a sanitizer report still names every function of its stack,
# and the file and line of those of the program's libraries.
# The benchmarks, built here only to see that they build (none runs), compile their own code
# without debug information or the sanitizers' instrumentation: a third less processor time.
build_options=("${compiler[@]}" -DCMAKE_BUILD_TYPE=Debug -DZEL_SANITIZE=ON -DZEL_WERROR=ON
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZEL_BENCH_IN_ALL=OFF -DZEL_PCH_CODE_OPT=-O1
  "-DZEL_OPTIMIZED_LIBRARIES=platform_core;platform_text;platform_fs;platform_expr;platform_db"
  -DZEL_TEST_COMPILE_OPTIONS=-g0 "-DZEL_BENCH_COMPILE_OPTIONS=-g0;-fno-sanitize=address,undefined")
# How many compiles and cases at once. On a machine that other work keeps busy, the scheduler
# gives each processor's time to its runnable tasks and moves the other work's tasks towards
# the processors with fewer of them: held to two processors at a load of 30, the programs took
# 192 s with 4 compiles at once and 163 s with 8 (3 % more processor time), the test binaries'
# cases 333 s with 6 at once, 447 s with 3 and 276 s with 10 (5 % more processor time than
# with 6). So a machine of few processors runs four compiles per processor and five cases;
# one of four processors or more, with the memory that many compiles would need, keeps two
# compiles and four cases more than it has processors. ZEL_JOBS caps the compiles.
cpus="$(nproc)"
if [ "$cpus" -lt 4 ]; then
  compiles=$((cpus * 4)) cases=$((cpus * 5))
else
  compiles=$((cpus + 2)) cases=$((cpus + 4))
fi
export ZEL_JOBS="${ZEL_JOBS:-$compiles}"
# First the programs (the program, the demo folder's maker, the end-to-end scripts' fixtures):
# the scripts start on them while the test binaries are compiled.
build_status=0
ZEL_TARGETS=zel_programs "$root/scripts/build.sh" "$root/build-test" "${build_options[@]}" ||
  build_status=$?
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
# The quarantine of freed memory (in which a use after the free is caught) is 32 MB instead of
# 256 MB, and the stacks kept of each allocation and release 8 calls deep instead of 30: every
# check is made as before. The kill tests fork a process for each point, and the time of a fork
# and of the copies of memory pages it makes grows with the memory the parent holds (the
# quarantine was most of it); the stacks were kept at every allocation. An undefined-behaviour
# check's trap (an illegal instruction) gets AddressSanitizer's report with its stack
# (handle_sigill=1) and ends the process as the other faults do.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:quarantine_size_mb=32:malloc_context_size=8:handle_sigill=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A text cut on its way into a field (a table's character field, a form's field) fails the test
# binary's test that cut it and, through the program's error output, the end-to-end script; the
# program a user runs cuts as it always has.
export ZEL_STRICT_FIELDS=1
# CTest starts the longest tests first when it knows their times: a fresh build folder gets the
# times of an earlier run (tests/ctest_costs.txt), or the longest cases, started last, would
# run on alone at the end of the round.
mkdir -p Testing/Temporary
if [ ! -s Testing/Temporary/CTestCostData.txt ] && [ -f "$root/tests/ctest_costs.txt" ]; then
  cp "$root/tests/ctest_costs.txt" Testing/Temporary/CTestCostData.txt
fi
# The tests in two rounds side by side. The end-to-end scripts spend most of their time waiting
# for the program's screen (their keys are typed at a person's pace): ten more at once than there
# are processors, started as soon as the programs are built. Meanwhile the test binaries are
# compiled and their cases run (as many at once as said above; some cases wait, for a stand-in
# service's answers or another station's lock, while holding their place). One round
# after the other left the processors idle through most of the scripts' round. The scripts'
# output is shown once the cases are done.
# Everything runs at the same priority. A script's program, waking up for a key, still gets a
# processor within milliseconds beside the compile, as the scheduler favours a task that slept.
# A lower priority for the compile and the cases would cost the run its processors on a machine
# that other work keeps busy: a process of that work weighs about ten times one at nice 10, and
# the scheduler, which balances the processors by those weights, moves more of that work onto
# processors held by low-priority tasks (held to two processors at a load of 20 to 30, the test
# binaries' compile and cases then got a small part of them).
e2e_log="$(mktemp)"
ctest --output-on-failure -R '^e2e_' -j "$((cpus + 10))" >"$e2e_log" 2>&1 &
e2e=$!
units_status=0
# Through build.sh, as the programs were: its ccache settings (without them no unit compiled with
# the precompiled header is cached) and its ZEL_JOBS cap hold for the test binaries too. The
# folder, configured by the programs' build, is not configured again (about 4 s on two
# processors).
ZEL_CONFIGURED=1 "$root/scripts/build.sh" "$root/build-test" "${build_options[@]}" ||
  units_status=$?
# The benchmarks are compiled beside the cases: none runs here, but one that no longer builds
# fails the run.
bench_log="$(mktemp)"
bench=
if [ "$units_status" -eq 0 ]; then
  bench_targets=
  if ninja -C "$root/build-test" -t targets all >"$bench_log" && grep -q '^bench/all:' "$bench_log"; then
    bench_targets=bench/all
  fi
  ninja -C "$root/build-test" $bench_targets >"$bench_log" 2>&1 &
  bench=$!
  ctest --output-on-failure -E '^e2e_' -j "$cases" || units_status=$?
fi
e2e_status=0
wait "$e2e" || e2e_status=$?
cat "$e2e_log"
bench_status=0
if [ -n "$bench" ]; then
  wait "$bench" || bench_status=$?
fi
if [ "$units_status" -ne 0 ]; then
  # The scripts' output, shown last, may well say they all passed.
  echo "The test binaries do not build or some of their cases failed (above the scripts' output)."
  rm -f "$e2e_log" "$bench_log"
  exit 1
fi
if [ "$e2e_status" -ne 0 ]; then
  # The end-to-end scripts drive the program through tmux, whose server now and then dies
  # under the load of the parallel run ("server exited unexpectedly"). When only such scripts
  # failed, they run once more, one at a time; any other failure fails the run. (Both rounds
  # write the build folder's list of failed tests: the scripts' own are read from their output.)
  failed="$(sed -n '/^The following tests FAILED:/,$ s/^[[:space:]]*[0-9][0-9]* - \([^ ]*\) .*/\1/p' "$e2e_log")"
  if [ -n "$failed" ] && ! printf '%s\n' $failed | grep -qv '^e2e_'; then
    echo "End-to-end scripts run again alone: $(echo $failed)"
    if ! ctest --output-on-failure -R "^($(printf '%s\n' $failed | paste -sd'|'))\$"; then
      rm -f "$e2e_log" "$bench_log"
      exit 1
    fi
  else
    rm -f "$e2e_log" "$bench_log"
    exit 1
  fi
fi
rm -f "$e2e_log"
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
