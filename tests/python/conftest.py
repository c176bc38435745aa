"""Shared fixtures of the Python module's tests: the built program, the
fixture decks and the examples, and the command line's files of a deck."""

import os
import pathlib
import subprocess

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]
FSA_BINARY = os.environ.get("FSA_BINARY", str(SOURCE / "build" / "release" / "src" / "fsa"))

# Every fixture deck and every example, by a name for the test's id.
DECKS = sorted(
    [p for p in (SOURCE / "tests" / "data").rglob("deck.dat")]
    + [p for p in (SOURCE / "examples").glob("*/deck.dat")]
    + [SOURCE / "tests" / "exports" / "below-curve.dat"]
)
DECK_IDS = [str(p.relative_to(SOURCE)) for p in DECKS]


class CommandLineRun:
    """The command line's run of one deck: its exit status, its `fsa:`
    line and the bytes of its files."""

    def __init__(self, deck, out, extra=(), json=True):
        # Run from the deck's folder, so that the JSON names the deck as
        # Python's parse_deck(text, name=...) does.
        name = deck.name
        done = subprocess.run(
            [FSA_BINARY, name, "-q", "-j", "1", "-o", str(out),
             *(["--json", str(out)] if json else []), *extra],
            cwd=deck.parent, capture_output=True, text=True, check=False)
        self.status = done.returncode
        self.stderr = done.stderr
        self.fsa_lines = [line for line in done.stderr.splitlines() if line.startswith("fsa: ")]
        stem = out / deck.stem
        self.report = (out / (deck.stem + "-report.txt")).read_bytes() if self.status == 0 else None
        self.json = (stem.with_suffix(".json")).read_text() if self.status == 0 and json else None
        self.out = out


@pytest.fixture
def command_line(tmp_path):
    """Runs the program on a deck into a fresh folder."""
    def run(deck, *extra, json=True):
        out = tmp_path / "out"
        out.mkdir(exist_ok=True)
        return CommandLineRun(pathlib.Path(deck), out, extra, json)
    return run
