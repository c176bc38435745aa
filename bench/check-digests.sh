#!/bin/sh
# Run fsa on every benchmark deck and compare the SHA-256 digests of the
# report, results data file and progress file with bench/decks/digests.sha256.
#
# Usage: bench/check-digests.sh FSA_BINARY
#
# Each deck runs in a fresh scratch folder, copied in under its own name
# and listed in a names.dat of its own, exactly as the recorded digests
# were made.  Every file whose digest differs is named; the exit status is
# 0 only when all of them match.

set -u

if [ $# -ne 1 ]; then
  echo "usage: $0 FSA_BINARY" >&2
  exit 2
fi

fsa=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
decks=$(cd "$(dirname "$0")/decks" && pwd)
digests=$decks/digests.sha256

if [ ! -x "$fsa" ]; then
  echo "$0: no executable at $fsa" >&2
  exit 2
fi
if [ ! -r "$digests" ]; then
  echo "$0: cannot read $digests" >&2
  exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/fsa-digests.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT INT TERM

# The decks named in the digest file, in the order they first appear.
deck_names=$(sed -n 's/^[0-9a-f]\{64\}  \(.*\)-[a-z]*\.txt$/\1/p' "$digests" | uniq)
if [ -z "$deck_names" ]; then
  echo "$0: no digests found in $digests" >&2
  exit 2
fi

status=0
for deck in $deck_names; do
  run=$scratch/$deck
  mkdir "$run"
  cp "$decks/$deck.dat" "$run/$deck.dat" || { status=1; continue; }
  printf '%s\n' "$deck.dat" "$deck-report.txt" "$deck-results.txt" "$deck-progress.txt" >"$run/names.dat"
  (cd "$run" && "$fsa" >/dev/null 2>console.txt)
  rc=$?
  if [ $rc -ne 0 ]; then
    echo "$deck: fsa ended with exit status $rc" >&2
    status=1
  fi
done

# Compare file by file so that every difference is reported.
checked=0
while read -r expected name; do
  [ -n "$name" ] || continue
  deck=${name%-*}
  file=$scratch/$deck/$name
  checked=$((checked + 1))
  if [ ! -f "$file" ]; then
    echo "MISSING  $name (not written)"
    status=1
    continue
  fi
  actual=$(sha256sum "$file" | cut -d' ' -f1)
  if [ "$actual" = "$expected" ]; then
    echo "ok       $name"
  else
    echo "DIFFERS  $name (expected $expected, got $actual)"
    status=1
  fi
done <"$digests"

if [ $status -eq 0 ]; then
  echo "all $checked outputs match the recorded digests"
else
  echo "outputs differ from the recorded digests (see above)" >&2
fi
exit $status
