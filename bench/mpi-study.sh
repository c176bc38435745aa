#!/usr/bin/env bash
# Samples per second of a geometry study at full capacity: the build without
# MPI on its threads against the MPI build on ranks of one thread each.
#
# Usage: bench/mpi-study.sh [--samples N] [--small N]
#
#   --samples N  samples of the timed study (default 40)
#   --small N    samples of the short study whose time is taken off, so
#                that what is left is the samples alone (default 8)
#
# The study moves the bottom of layer 6 of bench/decks/circles.dat (150
# tanks, 150 points, 775 sublayers): every sample is a whole run. Each way
# of running it runs the study twice, with N and with the small count; the
# rate is the difference in samples over the difference in seconds, so the
# deck's own run, the start of MPI and the writing of the files drop out.
# The ways: fsa_without_mpi --jobs 2; mpirun -n 1 fsa --jobs 1; mpirun -n 2
# fsa --jobs 1 (one rank a core). Needs the release build (FSA_WITH_MPI ON,
# which builds fsa_without_mpi beside fsa). Every run's files must be those
# of the build without MPI; the exit status is 1 when any differs.

set -euo pipefail

samples=40
small=8
while [ $# -gt 0 ]; do
  case $1 in
    --samples) samples=$2; shift 2 ;;
    --small) small=$2; shift 2 ;;
    -h | --help) sed -n '2,18s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1 (try --help)" >&2; exit 2 ;;
  esac
done
for count in "$samples" "$small"; do
  case $count in
    '' | *[!0-9]* | 0) echo "--samples and --small need positive whole numbers" >&2; exit 2 ;;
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
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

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

# seconds COMMAND...: the wall time of a whole process.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 2; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

status=0
printf '%-34s %10s %10s %12s\n' "way" "$small s" "$samples s" "samples/s"
for way in "threads" "mpi-1" "mpi-2"; do
  case $way in
    threads) run=("$build/fsa_without_mpi") jobs=2 label="without MPI, --jobs 2" ;;
    mpi-1) run=(mpirun -n 1 "$build/fsa") jobs=1 label="mpirun -n 1, --jobs 1" ;;
    mpi-2) run=(mpirun -n 2 "$build/fsa") jobs=1 label="mpirun -n 2, --jobs 1" ;;
  esac
  short=$(seconds "${run[@]}" study "$work/move-$small.toml" -o "$work/$way-$small" -j $jobs)
  long=$(seconds "${run[@]}" study "$work/move-$samples.toml" -o "$work/$way-$samples" -j $jobs)
  rate=$(echo "($samples - $small) / ($long - $short)" | bc -l)
  printf '%-34s %10.1f %10.1f %12.3f\n' "$label" "$short" "$long" "$rate"
  if [ "$way" != threads ]; then
    for count in "$samples" "$small"; do
      if ! diff -r -q "$work/threads-$count" "$work/$way-$count" >/dev/null; then
        echo "the files of $label differ from those without MPI ($count samples)" >&2
        status=1
      fi
    done
  fi
done
exit $status
