#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ and runs each for the given number
# of seconds (default 60). The parser-table fuzzer is seeded with the recorded
# modem answers beside the project (../shared/corpus), when they are there,
# and so is the message-text fuzzer (the answers serve as texts).
#   tools/fuzz.sh [SECONDS] [fuzzer...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

command -v clang++ >/dev/null || { echo "clang++ is needed" >&2; exit 1; }
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSUITE_FUZZERS=ON -DSUITE_SANITIZER=address >/dev/null
fuzzers=("$@")
[ ${#fuzzers[@]} -gt 0 ] || fuzzers=(parser_table_fuzzer cmgr_text_fuzzer profile_file_fuzzer registry_hive_fuzzer text_table_fuzzer section_file_fuzzer
  sms_file_fuzzer sms_templates_fuzzer phonebook_file_fuzzer match_rules_fuzzer call_record_file_fuzzer
  call_time_totals_fuzzer connection_records_fuzzer lock_code_file_fuzzer connection_settings_fuzzer)
cmake --build build-fuzz -j"$(nproc)" --target "${fuzzers[@]}"

export ASAN_OPTIONS="verify_asan_link_order=0 detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
for f in "${fuzzers[@]}"; do
  corpus=build-fuzz/corpus/$f
  mkdir -p "$corpus"
  seeds=()
  if { [ "$f" = parser_table_fuzzer ] || [ "$f" = cmgr_text_fuzzer ]; } && [ -d ../shared/corpus/real-modem-answers ]; then
    seeds=(../shared/corpus/real-modem-answers)
  fi
  bin=$(find build-fuzz -type f -name "$f" -perm -u+x | head -n 1)
  echo "== $f for ${seconds}s"
  "$bin" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}" 2>&1 | tail -n 12
done
