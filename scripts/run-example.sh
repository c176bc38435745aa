#!/usr/bin/env bash
# Builds fsa and runs one bundled example problem (default: warehouse-us).
# The report lands in examples/<name>/out/report.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-warehouse-us}
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target fsa
cd "examples/$name"
mkdir -p out
../../build/release/src/fsa
echo
echo "report:       examples/$name/out/report.txt"
echo "results data: examples/$name/out/results.txt"
echo "progress:     examples/$name/out/progress.txt"
