"""The problem as editable items: assignments round to float, the deck
writer reads back to the same values, and an edited problem runs as the
command line runs the deck written from it."""

import random
import struct

import numpy as np
import pytest

import fsa
from conftest import DECKS, SOURCE

WAREHOUSE = SOURCE / "examples" / "warehouse-us" / "deck.dat"
BENCH_DECKS = sorted((SOURCE / "bench" / "decks").glob("*.dat"))


def as_float(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def items(problem):
    """Every item of the problem, floats as their bits."""
    def fields(item):
        return tuple(repr(getattr(item, name)) if not isinstance(getattr(item, name), float)
                     else struct.pack("f", getattr(item, name))
                     for name in dir(item) if not name.startswith("_"))
    return (problem.title, problem.unit_system_code, problem.pile_kind,
            [fields(x) for x in problem.layers],
            [fields(c) + (tuple(c.strain), tuple(c.pressure)) for c in problem.curves],
            [fields(x) for x in problem.points], [fields(x) for x in problem.areas],
            [fields(x) for x in problem.piles])


def readable_decks():
    decks = []
    for deck in DECKS + BENCH_DECKS:
        try:
            fsa.read_deck(str(deck))
            decks.append(deck)
        except (fsa.DeckError, fsa.DataConditionError):
            pass
    return decks


@pytest.mark.parametrize("deck", readable_decks(), ids=lambda d: str(d.relative_to(SOURCE)))
def test_write_deck_reads_back_to_the_same_values(deck, tmp_path):
    problem = fsa.read_deck(str(deck))
    written = tmp_path / "written.dat"
    problem.write_deck(str(written))
    again = fsa.read_deck(str(written))
    assert items(again) == items(problem)


def random_problem(seed):
    """A deck of random values at full float precision: layers, slope and
    point curves, points, rectangles, circles and piles."""
    rng = random.Random(seed)
    p = fsa.parse_deck((SOURCE / "tests" / "data" / "golden" / "no-points" / "deck.dat").read_text())
    p.title = ("RANDOM DECK %d" % seed, "x" * rng.randint(0, 68))
    p.units = rng.choice(["US", "SI"])
    bottoms = sorted(rng.sample(range(1, 80), rng.randint(1, 6)))
    p.curves = []
    for c in range(rng.randint(1, 4)):
        if rng.random() < 0.3:
            p.curves.append(fsa.Curve(c + 1, rng.choice([0, 1, -2]), "SLOPE %d" % c,
                                      slope=rng.uniform(-3, 12)))
        else:
            n = rng.randint(2, 48)
            strain = sorted(rng.uniform(0, 30) for _ in range(n))
            pressure = sorted(rng.uniform(0.01, 900) for _ in range(n))
            p.curves.append(fsa.Curve(c + 1, n, "POINTS %d" % c, strain=strain, pressure=pressure))
    p.layers = [fsa.Layer(i + 1, b * 0.5 + rng.choice([0, 0.25]), rng.uniform(50, 140),
                          rng.randint(1, len(p.curves)), rng.choice([1.0, 0.0, rng.random()]))
                for i, b in enumerate(bottoms)]
    p.points = [fsa.Point(k + 1, rng.uniform(-100, 100), rng.uniform(-1e3, 1e3),
                          rng.randint(0, len(bottoms) + 1)) for k in range(rng.randint(0, 30))]
    levels = [0.0] + [layer.bottom_depth for layer in p.layers]
    p.areas = [fsa.Area("A%02d" % m, rng.choice([1, 2]), rng.uniform(-50, 50), rng.uniform(-50, 50),
                        rng.uniform(0.1, 40), rng.uniform(0.1, 40), rng.uniform(-2, 2),
                        rng.uniform(-5, 5), rng.choice(levels)) for m in range(rng.randint(0, 20))]
    p.pile_kind = rng.randint(1, 3)
    p.piles = [fsa.Pile(k + 1, rng.uniform(-50, 50), rng.uniform(-50, 50), rng.uniform(1, 9),
                        rng.uniform(1, 9), 1.0, rng.uniform(1, 5), rng.uniform(5, 30),
                        rng.uniform(1e2, 1e4)) for k in range(rng.randint(0, 8))]
    return p


@pytest.mark.parametrize("seed", range(12))
def test_random_decks_read_back_and_run_as_written(seed, tmp_path, command_line):
    problem = random_problem(seed)
    written = tmp_path / "random.dat"
    problem.write_deck(str(written))
    again = fsa.read_deck(str(written))
    assert items(again) == items(problem)
    if seed % 4 == 0:
        # The edited problem runs as the command line runs the written deck.
        problem.name = "random.dat"
        cli = command_line(written)
        assert cli.status == 0, cli.stderr
        results = problem.run()
        assert results.report_text().encode() == cli.report
        assert results.to_json() == cli.json


def test_assignment_rounds_to_the_nearest_float_and_checks_types():
    problem = fsa.read_deck(str(WAREHOUSE))
    problem.layers[1].unit_weight = 0.1
    assert problem.layers[1].unit_weight == as_float(0.1) != 0.1
    problem.curves[0].strain[2] = 1.0000001
    assert problem.curves[0].strain[2] == as_float(1.0000001)
    with pytest.raises(TypeError):
        problem.points[0].x = "ten"
    with pytest.raises(TypeError):
        problem.areas[0].shape = 1.5
    with pytest.raises(ValueError, match="units are 'US' or 'SI'"):
        problem.units = "metric"
    with pytest.raises(ValueError, match="identifier is 5 characters long; its record holds 4"):
        problem.areas[0].identifier = "SLAB1"
    with pytest.raises(ValueError, match="title line 1 is 69 characters"):
        problem.title = ("x" * 69, "")


@pytest.mark.parametrize("grow, message", [
    (lambda p: p.layers.extend([p.layers[-1]] * 22), "26 soil layers exceed the limit of 25"),
    (lambda p: p.points.extend([p.points[0]] * 145), "151 settlement points exceed the limit of 150"),
    (lambda p: p.piles.extend([fsa.Pile()] * 146),
     "5 loaded areas and 146 piles exceed the limit of 150 load entries"),
    (lambda p: p.curves[0].strain.append(3.0), "curve 1 has number_of_points 8 but 9 strains"),
    (lambda p: setattr(p.layers[0], "bottom_depth", float("inf")),
     "layer 1 bottom depth is not a finite number"),
])
def test_past_a_capacity_raises_the_command_lines_words(grow, message):
    problem = fsa.read_deck(str(WAREHOUSE))
    grow(problem)
    with pytest.raises(fsa.DeckError, match=message):
        problem.run()


def test_a_kind_the_run_refuses_raises_as_the_command_line(tmp_path, command_line):
    problem = fsa.read_deck(str(WAREHOUSE))
    problem.areas[1].shape = 3
    problem.name = "shape.dat"
    problem.write_deck(str(tmp_path / "shape.dat"))
    cli = command_line(tmp_path / "shape.dat", json=False)
    with pytest.raises(fsa.DataConditionError) as raised:
        problem.run()
    assert str(raised.value) == cli.fsa_lines[0]


def test_edits_run_as_the_command_line_runs_the_written_deck(tmp_path, command_line):
    problem = fsa.read_deck(str(WAREHOUSE))
    before = problem.run().total
    edited = problem.copy()
    edited.name = "edited.dat"
    edited.areas[1].loading *= 1.5          # a loading
    edited.curves[1].strain[3] += 0.4       # a curve strain
    edited.points[2].x += 2.5               # a point's position
    assert problem.areas[1].loading != edited.areas[1].loading, "copy() is independent"
    edited.write_deck(str(tmp_path / "edited.dat"))
    cli = command_line(tmp_path / "edited.dat")
    results = edited.run()
    assert results.report_text().encode() == cli.report
    assert results.to_json() == cli.json
    assert not np.array_equal(results.total, before)
    assert problem.run().total.tobytes() == before.tobytes()


def test_an_item_held_stays_the_problems_while_items_are_added():
    problem = fsa.read_deck(str(WAREHOUSE))
    first = problem.points[0]
    for _ in range(100):
        problem.points.append(fsa.Point(99, 1.0, 2.0, 1))
    first.x = 77.0
    assert problem.points[0].x == 77.0


def test_check_lists_what_fsa_check_lists(command_line):
    import subprocess
    from conftest import FSA_BINARY
    slips = SOURCE / "tests" / "fuzz" / "corpus" / "check" / "slips.dat"
    listed = subprocess.run([FSA_BINARY, "check", slips.name], cwd=slips.parent,
                            capture_output=True, text=True).stdout.splitlines()
    warnings = fsa.read_deck(str(slips)).check()
    assert warnings, "the fixture holds slips"
    assert ["slips.dat:%d:%d: warning: %s" % (w.line, w.column, w.text) if w.column else
            "slips.dat:%d: warning: %s" % (w.line, w.text) for w in warnings] == [
        line for line in listed if ": warning: " in line]
