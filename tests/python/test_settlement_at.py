"""Settlement at any plan position: the engine's path for the plan's grid,
a node on a deck point giving that point's total to the last bit."""

import csv

import numpy as np
import pytest

import fsa
from conftest import SOURCE

EXAMPLES = sorted((SOURCE / "examples").glob("*/deck.dat"))


@pytest.mark.parametrize("deck", EXAMPLES, ids=lambda d: d.parent.name)
def test_a_node_on_a_deck_point_is_its_total(deck):
    problem = fsa.read_deck(str(deck))
    results = problem.run()
    for layer in sorted({p.first_layer for p in problem.points}):
        on = [k for k, p in enumerate(problem.points) if p.first_layer == layer]
        x = np.array([problem.points[k].x for k in on])
        y = np.array([problem.points[k].y for k in on])
        at = results.settlement_at(x, y, first_layer=layer)
        assert at.dtype == np.float32
        assert at.tobytes() == results.total[on].tobytes()
    # Problem.settlement_at runs the problem itself; shapes broadcast.
    grid = problem.settlement_at(np.array([[problem.points[0].x]]), np.array([0.0, 1.0]))
    assert grid.shape == (1, 2)
    assert grid[0, 0] == results.settlement_at(problem.points[0].x, 0.0)


def test_the_plans_grid_nodes_are_settlement_at(command_line, tmp_path):
    deck = SOURCE / "examples" / "warehouse-us" / "deck.dat"
    cli = command_line(deck, "--plots", str(tmp_path / "plots"), "--csv", str(tmp_path / "csv"),
                       "--grid", "21", json=False)
    assert cli.status == 0, cli.stderr
    with open(tmp_path / "csv" / "deck-grid.csv") as grid:
        rows = list(csv.reader(grid))[1:]
    x, y, total = (np.array(column, dtype=np.float32) for column in zip(*rows))
    at = fsa.read_deck(str(deck)).run().settlement_at(x, y)
    np.testing.assert_array_equal(at, total)
