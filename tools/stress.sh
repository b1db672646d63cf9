#!/usr/bin/env bash
# Runs the whole suite N times in a row, four tests at a time on the two
# cores, so that a test that depends on timing or on the machine's load
# shows up. Builds once first. Prints one line per round, with the tests
# that failed in it, and a summary; exits non-zero when any test failed.
#   tools/stress.sh N          (in build/; BUILD_DIR=dir for another)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-}
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 N" >&2
  exit 2
fi
build=${BUILD_DIR:-build}

scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
logs="$build/stress"
rm -rf "$logs"
mkdir -p "$logs"
failed_rounds=0
failed_tests=0
for round in $(seq 1 "$rounds"); do
  log="$logs/round-$round.log"
  start=$SECONDS
  status=0
  ctest --test-dir "$build" -j4 --output-on-failure >"$log" 2>&1 || status=$?
  summary=$(grep -E "tests passed, [0-9]+ tests failed out of" "$log" | tail -n 1 || true)
  echo "round $round/$rounds: ${summary:-no summary (ctest exit $status)} in $((SECONDS - start)) s"
  if [ "$status" -ne 0 ]; then
    failed_rounds=$((failed_rounds + 1))
    failures=$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
    if [ -n "$failures" ]; then
      echo "$failures"
      failed_tests=$((failed_tests + $(printf '%s\n' "$failures" | wc -l)))
    fi
  fi
done
echo "stress: $rounds rounds, $failed_rounds with failures, $failed_tests failed tests in all (logs in $logs/)"
[ "$failed_rounds" -eq 0 ]
