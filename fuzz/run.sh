#!/usr/bin/env bash
# Usage: fuzz/run.sh SECONDS
# Builds every libFuzzer harness of this folder (NAME_fuzz.cpp) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for SECONDS
# seconds. A harness starts from the seed corpus corpus/PREFIX/, PREFIX being
# its name up to the first "_" (gpx_reader_fuzz.cpp: corpus/gpx/), and takes
# the dictionary PREFIX.dict when there is one; what it finds goes to a corpus
# folder in the build folder, so the seeds stay as they are. A new harness is
# just a new NAME_fuzz.cpp (and its seeds).
#
# Environment: ORV_FUZZ_BUILD_DIR (default build-fuzz in the project),
# ORV_FUZZ_JOBS (parallel compile jobs, default all cores).
# Exit status: 0 when every harness ran its time without a finding, 1 when
# one crashed (the input is kept in the build folder's artifacts/), 2 for a
# wrong argument.
set -euo pipefail

seconds=${1:-}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "usage: $0 SECONDS" >&2
  exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${ORV_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${ORV_FUZZ_JOBS:-$(nproc)}

generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
CC=clang CXX=clang++ cmake -S "$here" -B "$build" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_BUILD_GUI=OFF -DORV_BUILD_TESTS=OFF \
  -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

mkdir -p "$build/artifacts"
status=0
for source in "$here"/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  prefix=${name%%_*}
  seeds=$here/corpus/$prefix
  work=$build/corpus/$name
  mkdir -p "$work"
  inputs=("$work")
  if [[ -d $seeds ]]; then inputs+=("$seeds"); fi
  options=()
  if [[ -f $here/$prefix.dict ]]; then options+=(-dict="$here/$prefix.dict"); fi
  echo "== $name: ${seconds}s from ${seeds#"$root"/}"
  if ! "$build/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
    "${options[@]}" "${inputs[@]}"; then
    echo "== $name found a crash: see $build/artifacts/" >&2
    status=1
  fi
done
exit $status
