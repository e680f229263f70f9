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
fi
cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
targets=()
for t in ${ZEL_TARGETS:-}; do targets+=(--target "$t"); done
jobs=()
[ -n "${ZEL_JOBS:-}" ] && jobs=(-j "$ZEL_JOBS")
cmake --build "$dir" "${jobs[@]}" "${targets[@]}"
