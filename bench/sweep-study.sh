#!/usr/bin/env bash
# A sweep as long as a study may be: the time, peak memory and picture bytes
# of `fsa study` over 100,000 values of one item, as a whole process.
#
# Usage: bench/sweep-study.sh [FSA] [--values N]
#
#   FSA          the program (default build/release/src/fsa)
#   --values N   values of the sweep (default 100000, the most a sweep holds)
#
# The study sweeps the loading of area 1 of examples/warehouse-us from 0.5
# to 2.5 ksf, with two limits: every sample re-sums the kept influences, so
# what is timed beyond the samples is the writing of the files, and above
# all the design chart, whose curves then hold a value per sample. It prints
# the wall time, the peak resident memory and the bytes of the pictures
# (SVG and PNG), and ends with status 1 when the study takes 10 s or more or
# its pictures 5 MB (5,000,000 bytes) or more: a sweep's pictures must stay
# readable and small whatever its length (docs/studies.md).

set -euo pipefail

root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel 2>/dev/null || (cd "$(dirname "$0")/.." && pwd))
fsa=$root/build/release/src/fsa
values=100000
while [ $# -gt 0 ]; do
  case $1 in
    --values) values=$2; shift 2 ;;
    -h | --help) sed -n '2,17s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "unknown argument: $1 (try --help)" >&2; exit 2 ;;
    *) fsa=$1; shift ;;
  esac
done
case $values in
  '' | *[!0-9]* | 0) echo "--values needs a positive whole number" >&2; exit 2 ;;
esac
[ -x "$fsa" ] || { echo "no program $fsa (build the release preset first)" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fsa-sweep.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp "$root/examples/warehouse-us/deck.dat" "$scratch/deck.dat"
{
  printf 'deck = "deck.dat"\nlimits = [1.0, 2.0]\n[sampling]\nmethod = "sweep"\n'
  printf '[[variable]]\nitem = "area.1.loading"\nvalues = ['
  awk -v n="$values" 'BEGIN {
    for (k = 0; k < n; ++k) printf "%s%.6f", (k ? ", " : ""), 0.5 + (n > 1 ? 2.0 * k / (n - 1) : 0)
  }'
  printf ']\n'
} >"$scratch/sweep.toml"

# The wall time around the whole process; the peak memory from GNU time
# where it is installed.
start=$(date +%s.%N)
if [ -x /usr/bin/time ]; then
  /usr/bin/time -f %M -o "$scratch/peak.txt" "$fsa" study "$scratch/sweep.toml" -q -o "$scratch/out"
  peak=$(awk '{printf "%.0f MB", $1 / 1024}' "$scratch/peak.txt")
else
  "$fsa" study "$scratch/sweep.toml" -q -o "$scratch/out"
  peak="n/a"
fi
end=$(date +%s.%N)
seconds=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.2f", b - a}')
bytes=$(find "$scratch/out" -name 'sweep-*.svg' -o -name 'sweep-*.png' | xargs stat -c %s |
  awk '{s += $1} END {print s + 0}')
pictures=$(find "$scratch/out" -name 'sweep-*.svg' -o -name 'sweep-*.png' | wc -l)
[ -f "$scratch/out/sweep-design.svg" ] || { echo "no design chart was written" >&2; exit 1; }

printf 'sweep of %s values: %s s, peak memory %s, %s pictures of %s bytes (%.2f MB)\n' \
  "$values" "$seconds" "$peak" "$pictures" "$bytes" "$(awk -v b="$bytes" 'BEGIN {print b / 1e6}')"
status=0
if awk -v s="$seconds" 'BEGIN {exit !(s >= 10)}'; then
  echo "the study took 10 s or more" >&2
  status=1
fi
if [ "$bytes" -ge 5000000 ]; then
  echo "its pictures hold 5 MB or more" >&2
  status=1
fi
exit $status
