#!/usr/bin/env bash
# Writes every output of the examples, the golden fixtures and the benchmark
# decks into one folder, with each command's console and exit status, so that
# two builds can be compared file by file (a change that must leave every
# byte as it was).
#
# Usage: bench/all-outputs.sh FSA_BINARY OUT_DIR [PYTHON_MODULE_DIR]
#        diff -r OLD_DIR NEW_DIR      # or cmp file by file
#
# OUT_DIR must not exist. With PYTHON_MODULE_DIR (the folder holding the
# built module, build/release/src/python), the Python examples run too.
# Each command runs in a scratch copy of its inputs, so nothing is written
# into the work tree; the scratch folder's path never reaches an output
# (every command is given relative paths).

set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 FSA_BINARY OUT_DIR [PYTHON_MODULE_DIR]" >&2
  exit 2
fi
fsa=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
out=$2
python_dir=${3:-}
[ -n "$python_dir" ] && python_dir=$(cd "$python_dir" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -e "$out" ]; then
  echo "$0: $out exists" >&2
  exit 2
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

# run NAME SOURCE_FOLDER COMMAND...: copies SOURCE_FOLDER to a scratch
# folder, runs the command there, and moves everything it made (the console
# and status included) into OUT_DIR/NAME.
run() {
  local name=$1 source=$2
  shift 2
  local scratch inputs
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/fsa-outputs.XXXXXX")
  inputs=$(mktemp "${TMPDIR:-/tmp}/fsa-inputs.XXXXXX")
  cp -r "$source"/. "$scratch"/
  rm -rf "$scratch/out" "$scratch/expected"
  (cd "$scratch" && find . -type f | sort >"$inputs")
  (cd "$scratch" && "$@" >stdout.txt 2>stderr.txt; echo $? >status.txt)
  mkdir -p "$out/$name"
  (cd "$scratch" && find . -type f | sort | comm -13 "$inputs" - | while read -r f; do
    mkdir -p "$out/$name/$(dirname "$f")"
    mv "$f" "$out/$name/$f"
  done)
  rm -rf "$scratch" "$inputs"
}

ex=$root/examples
all=(--plots o --json o --csv o --html o)

for e in warehouse-us bridge-pier-si tank-farm-large embankment-us; do
  run "$e-names" "$ex/$e" sh -c "mkdir -p out && '$fsa'"
  run "$e-check" "$ex/$e" "$fsa" check deck.dat
  grid=()
  [ "$e" = tank-farm-large ] && grid=(--grid 31)
  run "$e-all" "$ex/$e" "$fsa" deck.dat -o o "${all[@]}" "${grid[@]}"
  run "$e-scale" "$ex/$e" "$fsa" deck.dat -o o --plots o --csv o --profile-scale each \
    --grid 41 --grid-layer 2
  for t in "$ex/$e"/time*.toml; do
    [ -e "$t" ] || continue
    run "$e-$(basename "$t" .toml)" "$ex/$e" "$fsa" deck.dat -o o "${all[@]}" --grid 31 \
      --time "$(basename "$t")"
  done
done

w=$ex/warehouse-us
run warehouse-project "$w" "$fsa" deck.dat -o o "${all[@]}" --grid 31 --project project.toml
run warehouse-study "$w" "$fsa" study uncertainty.toml -o o --html o --project project.toml
run warehouse-fit "$w" "$fsa" fit fit.toml -o o
run warehouse-quiet-jobs "$w" "$fsa" -q -j 3 deck.dat ../bridge-pier-si/deck.dat -o o --json o
# A time file that does not fit the deck: the run files written, then one fsa: line.
run misfit-time "$ex" "$fsa" bridge-pier-si/deck.dat -o o "${all[@]}" --grid 31 \
  --time warehouse-us/time.toml
run misfit-project "$ex" "$fsa" bridge-pier-si/deck.dat -o o --json o --project \
  warehouse-us/project.toml
# Files that truly do not fit: warehouse-us's time file describes 4 layers and
# its project file names point 6, where embankment-us has 5 layers and no
# such point. Each refusal after the run files: with the outputs that say
# none was written, with the page alone (which does not), both files at once
# (the project file's refusal first), on the names list, and one deck of two.
run misfit-time-layers "$ex" "$fsa" embankment-us/deck.dat -o o "${all[@]}" --grid 31 \
  --time warehouse-us/time.toml
run misfit-project-point "$ex" "$fsa" embankment-us/deck.dat -o o --json o --csv o --project \
  warehouse-us/project.toml
run misfit-both-html "$ex" "$fsa" embankment-us/deck.dat -o o --html o --grid 31 \
  --time warehouse-us/time.toml --project warehouse-us/project.toml
run misfit-time-names "$ex" sh -c "cd embankment-us && mkdir -p out && '$fsa' --csv o \
  --time ../warehouse-us/time.toml"
run misfit-time-one-of-two "$ex" sh -c "cp embankment-us/deck.dat bank.dat && '$fsa' -j 2 \
  warehouse-us/deck.dat bank.dat -o o --json o --time warehouse-us/time.toml"
run embankment-drain-spacing "$ex/embankment-us" "$fsa" study drain-spacing.toml -o o --html o
run embankment-cv "$ex/embankment-us" "$fsa" study cv-uncertainty.toml -o o --html o
# The decks and time files a study and a fit write, and the refusals of
# what a study or a fit names.
run warehouse-fit-write-deck "$w" "$fsa" fit fit.toml --write-deck o
run embankment-cv-write-deck "$ex/embankment-us" "$fsa" study cv-uncertainty.toml --write-deck 7 o
run warehouse-study-write-deck "$w" "$fsa" study uncertainty.toml --write-deck 3 o
for r in "$root"/bench/refusals/*.toml; do
  n=$(basename "$r" .toml)
  extra=""
  [ "$n" = study-project ] && extra="--html o --project none.toml"
  run "refused-$n" "$ex" sh -c "cp '$r' . && '$fsa' ${n%%-*} $n.toml -o o $extra"
done
if [ -n "$python_dir" ]; then
  run python-refusals "$ex" sh -c "cp '$root'/bench/refusals/* . && PYTHONPATH='$python_dir' python3 refusals.py"
fi

for g in "$root"/tests/data/golden/*/; do
  run "golden-$(basename "$g")" "$g" sh -c "mkdir -p out; '$fsa'"
  run "golden-$(basename "$g")-deck" "$g" sh -c "for d in *.dat; do [ \"\$d\" = names.dat ] || '$fsa' \"\$d\" -o o --json o --csv o --html o; done"
done
run deck-guide-check "$root/tests/data/fit" "$fsa" check unused-curve.dat

for d in "$root"/bench/decks/*.dat; do
  n=$(basename "$d" .dat)
  run "bench-$n" "$root/bench/decks" "$fsa" "$n.dat" -o o --json o --csv o
done

if [ -n "$python_dir" ]; then
  for p in "$ex"/python/*.py; do
    run "python-$(basename "$p" .py)" "$ex" env PYTHONPATH="$python_dir" MPLBACKEND=Agg \
      /usr/bin/python3 "python/$(basename "$p")"
  done
fi

find "$out" -type f | wc -l | sed 's/$/ files/'
