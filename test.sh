#!/usr/bin/env bash
# Builds the suite and runs every test.
#   ./test.sh          normal build in build/, all tests (the end-to-end runs
#                      of the programs among them: label e2e)
#   ./test.sh --tsan   ThreadSanitizer build in build-tsan/, the tests labelled "threads"
#   ./test.sh --asan   AddressSanitizer build in build-asan/, all tests but e2e
set -euo pipefail
cd "$(dirname "$0")"

mode=normal
case "${1:-}" in
  --tsan) mode=tsan ;;
  --asan) mode=asan ;;
  "") ;;
  *) echo "usage: $0 [--tsan|--asan]" >&2; exit 2 ;;
esac

scripts/install-deps.sh

build=build
sanitizer=""
ctest_args=()
case $mode in
  tsan) build=build-tsan; sanitizer=thread; ctest_args=(-L threads) ;;
  # The end-to-end runs (label e2e) bound their waits for a normal build of
  # the programs: they run in the normal mode only.
  asan) build=build-asan; sanitizer=address; ctest_args=(-LE e2e) ;;
esac

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S . -B "$build" -G Ninja -DSUITE_SANITIZER="$sanitizer" >/dev/null
if [ "$mode" = tsan ]; then
  # Only the tests labelled "threads" run under ThreadSanitizer: build just those.
  cmake --build "$build" -j"$(nproc)" --target threads_tests
else
  cmake --build "$build" -j"$(nproc)"
fi

export QT_QPA_PLATFORM=offscreen
if [ "$mode" = tsan ]; then
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
fi
if [ "$mode" = asan ]; then
  export ASAN_OPTIONS="verify_asan_link_order=0 detect_leaks=1"
  # What system libraries keep until the process ends (fontconfig's cache).
  export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp print_suppressions=0"
fi
ctest --test-dir "$build" --output-on-failure -j2 "${ctest_args[@]}"
