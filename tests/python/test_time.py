"""The settlement with time from Python equals the `--time` CSV and JSON,
the time file given by path or as a dict of its tables."""

import tomllib

import numpy as np
import pytest

import fsa
from conftest import SOURCE

CASES = sorted((SOURCE / "examples").glob("*/time*.toml"))


@pytest.mark.parametrize("time_file", CASES, ids=lambda t: t.parent.name + "/" + t.name)
def test_time_equals_the_command_lines_files(time_file, command_line, tmp_path):
    deck = time_file.parent / "deck.dat"
    cli = command_line(deck, "--time", str(time_file), "--csv", str(tmp_path / "csv"))
    assert cli.status == 0, cli.stderr
    problem = fsa.read_deck(str(deck))
    problem.name = "deck.dat"
    timed = problem.time(str(time_file))
    assert timed.to_csv() == (tmp_path / "csv" / "deck-time.csv").read_text()
    assert timed.points_csv() == (tmp_path / "csv" / "deck-time-points.csv").read_text()
    assert timed.to_json() == cli.json
    # The arrays are the CSV's columns.
    total = problem.run().total
    assert timed.settlement.shape == (len(problem.points), len(timed.times))
    if timed.removal is None:
        assert timed.final_primary.tobytes() == total.tobytes()
    # The same tables as a dict give the same settlements.
    with open(time_file, "rb") as tables:
        from_dict = problem.time(tomllib.load(tables))
    assert from_dict.to_csv() == timed.to_csv()
    np.testing.assert_array_equal(from_dict.t90, timed.t90)


def test_a_time_file_that_does_not_fit_the_deck_raises(tmp_path):
    problem = fsa.read_deck(str(SOURCE / "examples" / "warehouse-us" / "deck.dat"))
    with open(SOURCE / "examples" / "warehouse-us" / "time.toml", "rb") as tables:
        spec = tomllib.load(tables)
    spec["layer"].pop(sorted(spec["layer"])[-1])
    # The place is in the TOML text the dict was written as.
    with pytest.raises(fsa.DeckError, match=r"^fsa: <time dict>:\d+:\d+: \[layer\.3\] needs bottom"):
        problem.time(spec)
