#!/usr/bin/env bash
# build.sh <build-folder> [cmake options...]: configures once and builds with Ninja.
# ZEL_TARGETS (space-separated) limits the build to those targets; ZEL_JOBS caps the parallel
# compile jobs; ccache is used when present.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  # Units compiled with a precompiled header are cached only with these (the header's own bytes
  # are still part of each unit's key, so a changed header still misses).
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  # A unit not found in the cache is compiled without a run of the preprocessor first: the cache
  # key is made from the compiler's own list of the files it read (the -MD file Ninja asks for)
  # instead of the preprocessed text. A miss then costs about what the compile alone costs: with
  # an empty cache (the test run on a fresh clone) the program and three test binaries took 8 %
  # less processor time on two processors (354 against 385 s, 394 against 430 s). A hit is found
  # as before, by the unit's and its headers' contents. CCACHE_NODEPEND=1 goes back to the
  # preprocessor's text.
  if [ -z "${CCACHE_NODEPEND:-}" ]; then
    export CCACHE_DEPEND="${CCACHE_DEPEND:-1}"
  fi
fi
# CMake keeps the compiler a folder was first configured with, and when told another one it drops
# the folder's settings, those given here included: a folder configured with another compiler than
# the -DCMAKE_CXX_COMPILER=... given here is configured afresh instead.
fresh=()
for arg in "$@"; do
  if [[ "$arg" == -DCMAKE_CXX_COMPILER=* ]] && [ -f "$dir/CMakeCache.txt" ] &&
     [ "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")" != "${arg#*=}" ]; then
    fresh=(--fresh)
  fi
done
# ZEL_CONFIGURED=1: the folder was just configured with these options (the test run's second
# build, after the programs'): it is built as it stands, Ninja running CMake again by itself
# should a CMakeLists.txt or a globbed folder have changed.
if [ "${ZEL_CONFIGURED:-}" != 1 ] || [ ${#fresh[@]} -ne 0 ] || [ ! -f "$dir/build.ninja" ]; then
  cmake "${fresh[@]}" -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
fi
targets=()
for t in ${ZEL_TARGETS:-}; do targets+=(--target "$t"); done
jobs=()
[ -n "${ZEL_JOBS:-}" ] && jobs=(-j "$ZEL_JOBS")
cmake --build "$dir" "${jobs[@]}" "${targets[@]}"
