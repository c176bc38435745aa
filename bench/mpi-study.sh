#!/usr/bin/env bash
# Samples per second of a geometry study at full capacity: the build without
# MPI on its threads against the MPI build on ranks of one thread each.
#
# Usage: bench/mpi-study.sh [--samples N] [--small N] [--rounds N]
#
#   --samples N  samples of the timed study (default 14)
#   --small N    samples of the short study whose time is taken off, so
#                that what is left is the samples alone (default 2)
#   --rounds N   rounds of every way, interleaved (default 5; about 20 minutes)
#
# The study moves the bottom of layer 6 of bench/decks/circles.dat (150
# tanks, 150 points, 775 sublayers): every sample is a whole run. fsa study
# rounds each drawn bottom to the 0.5 ft grid of the sublayers (it says so
# once on the console), so every sample is a deck the grid can hold and two
# draws in one half foot are the same deck, not two. Each way
# of running it runs the study twice, with N and with the small count; the
# rate is the difference in samples over the difference in seconds, so the
# deck's own run, the start of MPI and the writing of the files drop out.
# The ways: fsa_without_mpi --jobs 2; mpirun -n 1 fsa --jobs 1; mpirun -n 2
# fsa --jobs 1 (one rank a core). A shared virtual machine's speed drifts
# by 10 to 30 % over minutes, so the ways take turns within each round and
# each round gives the MPI ways' rates over the threads' rate of the same
# round. The medians over the rounds are printed last, with the CPU seconds
# a sample costs each way (time stolen by other machines on the same host
# does not count there). Needs the release build (FSA_WITH_MPI ON, which
# builds fsa_without_mpi beside fsa). Every run's files must be those of
# the build without MPI; the exit status is 1 when any differs.

set -euo pipefail

samples=14
small=2
rounds=5
while [ $# -gt 0 ]; do
  case $1 in
    --samples) samples=$2; shift 2 ;;
    --small) small=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    -h | --help) sed -n '2,25s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1 (try --help)" >&2; exit 2 ;;
  esac
done
for count in "$samples" "$small" "$rounds"; do
  case $count in
    '' | *[!0-9]* | 0) echo "--samples, --small and --rounds need positive whole numbers" >&2; exit 2 ;;
  esac
done
if [ "$small" -ge "$samples" ]; then
  echo "--small must be fewer than --samples" >&2
  exit 2
fi

root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
build=$root/build/release/src
if [ ! -x "$build/fsa_without_mpi" ]; then
  echo "build the release preset first (cmake --preset release && cmake --build --preset release)" >&2
  exit 2
fi
# mpirun refuses to start as root unless told twice (a CI machine, a container).
if [ "$(id -u)" -eq 0 ]; then
  export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/bench/decks/circles.dat" "$work/deck.dat"
for count in "$samples" "$small"; do
  cat >"$work/move-$count.toml" <<EOF
deck = "deck.dat"
[sampling]
method = "monte-carlo"
samples = $count
seed = 20
[[variable]]
item = "layer.6.bottom"
distribution = "uniform"
min = 150.0
max = 270.0
EOF
done

# seconds COMMAND...: the wall time and the CPU time (user and system, of
# the process and everything it started: mpirun reaps its ranks) of a whole
# process.
seconds() {
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; exit 2; }
  awk '{ print $1, $2 + $3 }' "$work/time"
}

status=0
declare -A rates cpu
printf '%-6s %-24s %7s %7s %10s %8s %12s\n' round way "$small s" "$samples s" samples/s "÷threads" "CPU s/sample"
for ((round = 1; round <= rounds; round++)); do
  for way in threads mpi-1 mpi-2; do
    case $way in
      threads) run=("$build/fsa_without_mpi") jobs=2 label="without MPI, --jobs 2" ;;
      mpi-1) run=(mpirun -n 1 "$build/fsa") jobs=1 label="mpirun -n 1, --jobs 1" ;;
      mpi-2) run=(mpirun -n 2 "$build/fsa") jobs=1 label="mpirun -n 2, --jobs 1" ;;
    esac
    read -r short short_cpu < <(seconds "${run[@]}" study "$work/move-$small.toml" -o "$work/$way-$small" -j $jobs)
    read -r long long_cpu < <(seconds "${run[@]}" study "$work/move-$samples.toml" -o "$work/$way-$samples" -j $jobs)
    rate=$(echo "($samples - $small) / ($long - $short)" | bc -l)
    rates[$way,$round]=$rate
    cpu[$way,$round]=$(echo "($long_cpu - $short_cpu) / ($samples - $small)" | bc -l)
    share=$(echo "$rate / ${rates[threads,$round]}" | bc -l)
    printf '%-6s %-24s %7.1f %7.1f %10.3f %8.3f %12.2f\n' "$round" "$label" "$short" "$long" "$rate" \
      "$share" "${cpu[$way,$round]}"
    if [ "$way" != threads ]; then
      for count in "$samples" "$small"; do
        if ! diff -r -q "$work/threads-$count" "$work/$way-$count" >/dev/null; then
          echo "the files of $label differ from those without MPI ($count samples)" >&2
          status=1
        fi
      done
    fi
  done
done

# median KIND WAY: the median over the rounds of the way's rate (rate), of
# its rate over the threads' rate of the same round (share) or of its CPU
# seconds a sample (cpu).
median() {
  local kind=$1 way=$2 values=()
  for ((round = 1; round <= rounds; round++)); do
    case $kind in
      rate) values+=("${rates[$way,$round]}") ;;
      share) values+=("$(echo "${rates[$way,$round]} / ${rates[threads,$round]}" | bc -l)") ;;
      cpu) values+=("${cpu[$way,$round]}") ;;
    esac
  done
  printf '%s\n' "${values[@]}" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo "medians over $rounds rounds:"
for way in threads mpi-1 mpi-2; do
  printf '  %-8s %8.3f samples/s %8.3f of the threads %8.2f CPU s/sample\n' "$way" \
    "$(median rate $way)" "$(median share $way)" "$(median cpu $way)"
done
exit $status
