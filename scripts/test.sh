#!/usr/bin/env bash
# Builds and runs every test: the optimised g++ build, the whole suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer (clang), once more
# under ThreadSanitizer (clang; the stress computation runs on several
# threads), then each libFuzzer target for half a minute on its seed corpus
# (FSA_FUZZ_SECONDS sets another time).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in release asan tsan; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
tests/fuzz/run.sh "${FSA_FUZZ_SECONDS:-30}"
