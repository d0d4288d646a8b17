#!/usr/bin/env bash
# Sets up, builds and runs every test: the threaded track tests under
# ThreadSanitizer, then the whole suite once in the C locale, once under a
# decimal-comma locale (number text must not follow the user's locale) and
# once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ORV_CMAKE_ARGS="-DORV_WERROR=ON ${ORV_CMAKE_ARGS:-}" scripts/build.sh
dir=${ORV_BUILD_DIR:-build}

tsan_dir=${dir}-tsan
ORV_BUILD_DIR=$tsan_dir ORV_BUILD_TARGET=test_app \
  ORV_CMAKE_ARGS="-DORV_SANITIZE=thread -DORV_BUILD_BENCH=OFF" scripts/build.sh
TSAN_OPTIONS="halt_on_error=1" "$tsan_dir"/tests/test_app --gtest_filter='*Concurrent*:TrackFileReader*'

export QT_QPA_PLATFORM=offscreen
(cd "$dir" && LC_ALL=C.UTF-8 ctest --output-on-failure -j"$(nproc)")
(cd "$dir" && LC_ALL=de_DE.UTF-8 ctest --output-on-failure -j"$(nproc)")

# The whole suite again, the window's tests and the programs they start
# included, under AddressSanitizer and UndefinedBehaviorSanitizer.
asan_dir=${dir}-asan
ORV_BUILD_DIR=$asan_dir \
  ORV_CMAKE_ARGS="-DORV_WERROR=ON -DORV_SANITIZE=address,undefined -DORV_BUILD_BENCH=OFF" \
  scripts/build.sh
(
  cd "$asan_dir"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  LC_ALL=C.UTF-8 ctest --output-on-failure -j"$(nproc)" --timeout 600
)

# Every input parser's fuzz harness, half a minute each, with the sanitizers.
fuzz/run.sh 30

# The Debian package builds from the same tree.
(cd "$dir" && cpack -G DEB >/dev/null && dpkg-deb --info orvelle_*.deb >/dev/null)
# The package passes lintian: no error and no warning (its overrides carry their reasons).
(cd "$dir" && lintian --fail-on error,warning orvelle_*.deb)
echo "Package: $(ls "$dir"/orvelle_*.deb)"
