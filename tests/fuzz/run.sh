#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for SECONDS (default 60) on a
# copy of the seed corpus; findings (crash-*, leak-*, timeout-*) are left in
# build/fuzz/findings/. Exits non-zero when a target finds anything.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/../.."
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/findings
status=0
for target in records run command_line check time_file study_file project_file fit_file; do
  work=build/fuzz/corpus-$target
  mkdir -p "$work"
  cp -n tests/fuzz/corpus/$target/* "$work"/ 2>/dev/null || true
  echo "=== fuzz_$target for ${seconds}s"
  if ! build/fuzz/tests/fuzz/fuzz_$target "$work" -max_total_time="$seconds" -timeout=60 \
      -rss_limit_mb=4096 -max_len=16384 -print_final_stats=1 \
      -artifact_prefix=build/fuzz/findings/ 2>build/fuzz/fuzz_$target.log; then
    status=1
    tail -n 60 build/fuzz/fuzz_$target.log
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)|cov: ' build/fuzz/fuzz_$target.log | tail -n 3
done
exit $status
