#!/usr/bin/env bash
# Time fsa on the benchmark decks against a base commit.
#
# Usage: bench/run.sh [--base REV] [--decks NAME[,NAME..]] [--pairs N]
#
#   --base REV    commit to compare with (default 3d2b512)
#   --decks LIST  comma-separated deck names from bench/decks (default: all)
#   --pairs N     number of old/new run pairs per deck (default 5)
#
# Builds the release configuration of the working tree (build/release) and
# of REV in its own worktree (build/bench-base), then runs both binaries on
# each deck interleaved (old, new, old, new, ..) as whole processes.  Per
# deck it prints the median wall time of each, the ratio old/new and the
# peak resident memory of each, and whether the two binaries wrote the
# same report, results data file and progress file.  It then counts the
# transcendental calls per circle evaluation of each binary (a preloaded
# counter around libm's sin, asin, atan and pow, on one circle and one point
# at 401 depth points) and times the plan of examples/tank-farm-large at the
# default grid.  The exit status is 1 when any output differs.

set -euo pipefail

base=3d2b512
pairs=5
deck_list=

while [ $# -gt 0 ]; do
  case $1 in
    --base) base=$2; shift 2 ;;
    --decks) deck_list=$2; shift 2 ;;
    --pairs) pairs=$2; shift 2 ;;
    -h | --help) sed -n '2,16s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1 (try --help)" >&2; exit 2 ;;
  esac
done
case $pairs in
  '' | *[!0-9]* | 0) echo "--pairs needs a positive whole number" >&2; exit 2 ;;
esac

root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
deck_dir=$root/bench/decks
if [ -z "$deck_list" ]; then
  deck_list=$(cd "$deck_dir" && ls -- *.dat | sed 's/\.dat$//' | paste -sd, -)
fi
IFS=, read -r -a decks <<<"$deck_list"
for deck in "${decks[@]}"; do
  [ -f "$deck_dir/$deck.dat" ] || { echo "no deck $deck_dir/$deck.dat" >&2; exit 2; }
done

# ---------------------------------------------------------------- builds

echo "== building the working tree (build/release)"
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target fsa)
new_fsa=$root/build/release/src/fsa

base_rev=$(git -C "$root" rev-parse --verify "$base^{commit}")
base_tree=$root/build/bench-base
echo "== building the base $base ($base_rev) in build/bench-base"
if [ ! -e "$base_tree/.git" ]; then
  git -C "$root" worktree add --detach "$base_tree" "$base_rev" >/dev/null
elif [ "$(git -C "$base_tree" rev-parse HEAD)" != "$base_rev" ]; then
  git -C "$base_tree" checkout --quiet --force --detach "$base_rev"
fi
(cd "$base_tree" && cmake --preset release >/dev/null && cmake --build --preset release --target fsa)
old_fsa=$base_tree/build/release/src/fsa

# ------------------------------------------------------------------ runs

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fsa-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# One timed run of a binary in a folder: prints "seconds peak-kilobytes".
# The wall time is taken around the whole process.  The peak resident
# memory comes from GNU time: a rusage taken by a python launcher would
# report the launcher's own memory (the high-water mark survives fork and
# exec), which is larger than fsa's.  Without /usr/bin/time it is "n/a".
timed_run() {
  (cd "$2" && python3 - "$1" <<'EOF'
import os, subprocess, sys, time
binary = sys.argv[1]
gnu_time = "/usr/bin/time"
have_time = os.access(gnu_time, os.X_OK)
command = [gnu_time, "-f", "%M", "-o", "peak-rss.txt", binary] if have_time else [binary]
start = time.perf_counter()
status = subprocess.call(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
elapsed = time.perf_counter() - start
if status != 0:
    sys.exit(f"{binary} ended with exit status {status}")
peak = open("peak-rss.txt").read().split()[-1] if have_time else "n/a"
print(f"{elapsed:.4f} {peak}")
EOF
  )
}

# Prepare a run folder holding the deck and its names.dat.
run_folder() {
  local folder=$scratch/$1/$2
  mkdir -p "$folder"
  cp "$deck_dir/$1.dat" "$folder/"
  printf '%s\n' "$1.dat" "$1-report.txt" "$1-results.txt" "$1-progress.txt" >"$folder/names.dat"
  echo "$folder"
}

# Median of the numbers given as arguments.
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# Largest of the peak memories (KiB) given as arguments, in MiB, or n/a.
peak_mib() { printf '%s\n' "$@" | sort -g | tail -n 1 | awk '/^[0-9]+$/ {printf "%.1f", $1 / 1024; next} {print "n/a"}'; }

echo "== $pairs pairs per deck, old = $base, new = working tree"
summary=()
all_same=yes
for deck in "${decks[@]}"; do
  old_dir=$(run_folder "$deck" old)
  new_dir=$(run_folder "$deck" new)
  old_times=() new_times=() old_mem=() new_mem=()
  for ((i = 1; i <= pairs; i++)); do
    rm -f "$old_dir/$deck"-*.txt "$new_dir/$deck"-*.txt
    old=$(timed_run "$old_fsa" "$old_dir")
    new=$(timed_run "$new_fsa" "$new_dir")
    old_times+=("${old% *}") old_mem+=("${old#* }")
    new_times+=("${new% *}") new_mem+=("${new#* }")
    printf '   %-12s pair %d: old %6.2f s  new %6.2f s\n' "$deck" "$i" "${old_times[-1]}" "${new_times[-1]}"
  done

  outputs=identical
  for kind in report results progress; do
    if ! cmp -s "$old_dir/$deck-$kind.txt" "$new_dir/$deck-$kind.txt"; then
      outputs="DIFFERENT"
      all_same=no
      echo "   $deck: the $kind files differ" >&2
    fi
  done

  old_median=$(median "${old_times[@]}")
  new_median=$(median "${new_times[@]}")
  summary+=("$(awk -v d="$deck" -v o="$old_median" -v n="$new_median" \
    -v om="$(peak_mib "${old_mem[@]}")" -v nm="$(peak_mib "${new_mem[@]}")" -v out="$outputs" \
    'BEGIN {printf "%-12s %9.2f %9.2f %8.2f %10s %10s   %s", d, o, n, o / n, om, nm, out}')")
done

echo
printf '%-12s %9s %9s %8s %10s %10s   %s\n' deck "old s" "new s" old/new "old MiB" "new MiB" outputs
printf '%s\n' "${summary[@]}"
echo "(median wall time of $pairs runs each; peak resident memory over all runs)"

# ------------------------------------------- transcendental calls per circle

# A counter preloaded in front of libm: every call of sin, asin, atan and pow
# from the program is counted and passed on to the real function.
cat >"$scratch/count.c" <<'EOF_C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
static unsigned long counts[4];
#define COUNTED(name, slot)                                              \
  double name(double x) {                                                \
    static double (*real)(double);                                       \
    if (!real) real = (double (*)(double))dlsym(RTLD_NEXT, #name);       \
    ++counts[slot];                                                      \
    return real(x);                                                      \
  }
COUNTED(sin, 0)
COUNTED(asin, 1)
COUNTED(atan, 2)
double pow(double x, double y) {
  static double (*real)(double, double);
  if (!real) real = (double (*)(double, double))dlsym(RTLD_NEXT, "pow");
  ++counts[3];
  return real(x, y);
}
__attribute__((destructor)) static void report(void) {
  const char* file = getenv("FSA_COUNT_FILE");
  FILE* out = file ? fopen(file, "w") : NULL;
  if (!out) return;
  fprintf(out, "%lu %lu %lu %lu\n", counts[0], counts[1], counts[2], counts[3]);
  fclose(out);
}
EOF_C
cc -shared -fPIC -O2 -o "$scratch/count.so" "$scratch/count.c" -ldl
# One loaded circle (diameter 10) and one point 2.24 from its centre, under a
# 100 ft layer: 401 depth points, each an off-axis evaluation.
mkdir -p "$scratch/count"
cat >"$scratch/count/circle.dat" <<'EOF_DECK'
ONE CIRCLE, ONE POINT
FOR COUNTING THE CALLS OF ONE EVALUATION
1
1 1 1 1
1 100.0 120.0 1 1.0
1 0
SLOPE
1.0
1 2.0 1.0 1
C
2 0.0 0.0 10.0 0.0 0.0 1.0 0.0
0
1
EOF_DECK
printf '%s\n' circle.dat report.txt results.txt progress.txt >"$scratch/count/names.dat"
evaluations=401
echo
echo "transcendental calls per circle evaluation ($evaluations evaluations; a table made once is spread over them)"
for which in old new; do
  binary=$old_fsa
  [ $which = new ] && binary=$new_fsa
  (cd "$scratch/count" && FSA_COUNT_FILE="$scratch/count/$which.txt" LD_PRELOAD="$scratch/count.so" \
    "$binary" >/dev/null 2>&1) || true
  read -r sines asines atans pows <"$scratch/count/$which.txt"
  awk -v w="$which" -v s="$sines" -v a="$asines" -v t="$atans" -v p="$pows" -v n=$evaluations \
    'BEGIN {printf "   %-4s %6.2f sin  %5.2f asin  %5.2f atan  %5.2f pow\n", w, s / n, a / n, t / n, p / n}'
done

# ------------------------------------------------------- plan of an example

tank=$root/examples/tank-farm-large/deck.dat
mkdir -p "$scratch/plan"
cp "$tank" "$scratch/plan/tank.dat"
plan_times=() bare_times=()
for ((i = 1; i <= 3; i++)); do
  bare_times+=("$(cd "$scratch/plan" && python3 -c 'import subprocess, sys, time
t = time.perf_counter(); subprocess.run(sys.argv[1:], stderr=subprocess.DEVNULL, check=True)
print(f"{time.perf_counter() - t:.3f}")' "$new_fsa" -q tank.dat)")
  plan_times+=("$(cd "$scratch/plan" && python3 -c 'import subprocess, sys, time
t = time.perf_counter(); subprocess.run(sys.argv[1:], stderr=subprocess.DEVNULL, check=True)
print(f"{time.perf_counter() - t:.3f}")' "$new_fsa" -q tank.dat --plots plots)")
done
echo
echo "examples/tank-farm-large: run $(median "${bare_times[@]}") s, with --plots (default grid) $(median "${plan_times[@]}") s (median of 3)"

if [ $all_same = no ]; then
  echo "the two binaries do not produce the same outputs" >&2
  exit 1
fi
echo "both binaries produce identical report, results and progress files on every deck"
