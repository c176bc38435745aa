#!/usr/bin/env bash
# Studies of how long, as whole processes: the wall time of `fsa study` over
# time items alone, where no sample computes a stress or a settlement again.
#
# Usage: bench/time-study.sh [FSA]
#
#   FSA   the program (default build/release/src/fsa)
#
# 1. 10,000 Monte Carlo samples of cv and ch of the two clays of
#    examples/warehouse-us, band drains under the slab and footing F-1,
#    each sample's t50, t90 and settlement at 90 and 365 days: under 10 s.
# 2. A sweep of the drain spacing under the west abutment fill of
#    examples/bridge-pier-si from 1.0 to 3.0 m by 0.1 m: under 1 s.
# It prints each wall time and ends with status 1 when either takes longer.

set -euo pipefail

root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel 2>/dev/null || (cd "$(dirname "$0")/.." && pwd))
fsa=${1:-$root/build/release/src/fsa}
[ -x "$fsa" ] || { echo "no program $fsa (build the release preset first)" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fsa-time-study.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp "$root/examples/warehouse-us/deck.dat" "$scratch/warehouse.dat"
cp "$root/examples/bridge-pier-si/deck.dat" "$scratch/bridge.dat"

cat >"$scratch/warehouse-time.toml" <<'TOML'
[loading]
construction_time = 90
[layer.1]
drainage = "free"
[layer.2]
cv = 0.08
ch = 0.16
bottom = "drained"
c_alpha_over_cc = 0.04
[layer.3]
cv = 0.45
ch = 0.9
c_alpha_over_cc = 0.04
[layer.4]
drainage = "free"
[drains.slab]
spacing = 5.0
pattern = "triangular"
band = [0.33, 0.013]
bottom = 18
areas = [1, 2]
TOML
cat >"$scratch/warehouse.toml" <<'TOML'
deck = "warehouse.dat"
time = "warehouse-time.toml"
at_times = [90, 365]
[sampling]
method = "monte-carlo"
samples = 10000
seed = 1
[[variable]]
item = "time.layer.2.cv"
distribution = "lognormal"
mean = 0.08
sd = 0.03
[[variable]]
item = "time.layer.2.ch"
distribution = "lognormal"
mean = 0.16
sd = 0.06
[[variable]]
item = "time.layer.3.cv"
distribution = "lognormal"
mean = 0.45
sd = 0.15
[[variable]]
item = "time.layer.3.ch"
distribution = "lognormal"
mean = 0.9
sd = 0.3
TOML

sed '/^\[drains/,$d' "$root/examples/bridge-pier-si/time.toml" >"$scratch/bridge-time.toml"
cat >>"$scratch/bridge-time.toml" <<'TOML'

[drains.fill]
spacing = 1.5
pattern = "square"
band = [0.1, 0.004]
bottom = 14.0
areas = [1]
TOML
{
  printf 'deck = "bridge.dat"\ntime = "bridge-time.toml"\n[sampling]\nmethod = "sweep"\n'
  printf '[[variable]]\nitem = "time.drains.fill.spacing"\nvalues = ['
  awk 'BEGIN { for (k = 0; k <= 20; ++k) printf "%s%.1f", (k ? ", " : ""), 1.0 + 0.1 * k }'
  printf ']\n'
} >"$scratch/bridge.toml"

status=0
for study in warehouse:10 bridge:1; do
  name=${study%%:*}
  limit=${study##*:}
  start=$(date +%s.%N)
  "$fsa" study "$scratch/$name.toml" -o "$scratch/$name-out" -q
  end=$(date +%s.%N)
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
  verdict=ok
  if awk -v s="$seconds" -v l="$limit" 'BEGIN { exit !(s >= l) }'; then
    verdict="over the $limit s it is held to"
    status=1
  fi
  echo "$name: $(grep -c '' "$scratch/$name-out/$name-samples.csv") lines of samples in $seconds s ($verdict)"
done
exit $status
