"""A deck run from Python gives the command line's results: totals to the
last bit, the report and the JSON document byte for byte; a deck the
command line refuses or stops on raises with the command line's line."""

import json

import numpy as np
import pytest

import fsa
from conftest import DECK_IDS, DECKS


@pytest.mark.parametrize("deck", DECKS, ids=DECK_IDS)
def test_run_equals_the_command_line(deck, command_line):
    cli = command_line(deck)
    text = deck.read_bytes().decode("utf-8", "surrogateescape")
    if cli.status != 0:
        # The command line stops on the data: Python raises with its line
        # (the line of a run that was asked for no JSON).
        cli = command_line(deck, json=False)
        kind = fsa.DataConditionError if cli.status == 1 else fsa.DeckError
        with pytest.raises(kind) as raised:
            fsa.parse_deck(text, name=deck.name).run(jobs=1)
        assert str(raised.value) == cli.fsa_lines[0]
        return
    results = fsa.parse_deck(text, name=deck.name).run(jobs=1)
    assert results.report_text().encode("utf-8", "surrogateescape") == cli.report
    assert results.to_json() == cli.json
    document = json.loads(cli.json)
    settled = document["settlement"]
    expected = np.array([p["totalSettlement"] for p in settled], dtype=np.float32)
    assert results.total.dtype == np.float32
    assert results.total.tobytes() == expected.tobytes()
    # The arrays are the tables the JSON gives point by point and sublayer by sublayer.
    sublayers = document["sublayers"]
    assert results.overburden.tobytes() == np.array(
        [s["overburdenPressure"] for s in sublayers], dtype=np.float32).tobytes()
    assert results.initial_strain.tobytes() == np.array(
        [s["initialStrain"] for s in sublayers], dtype=np.float32).tobytes()
    for name, member in (("sublayer_settlement", "sublayerSettlement"),
                         ("average_stress", "averageStressIncrease")):
        table = np.array([p[member] for p in settled], dtype=np.float32).reshape(
            len(settled), len(sublayers))
        assert getattr(results, name).tobytes() == table.tobytes(), name
    assert [(w.side, w.point, w.sublayer, w.curve) for w in results.warnings] == [
        (w["side"], w["point"], w["sublayer"], w["curve"]) for w in document["curveWarnings"]]
    pairs = document["angularDistortion"]["pairs"]
    assert [(p.first, p.second, p.category, p.neighbours) for p in results.pairs] == [
        (p["first"], p["second"], p["category"], p["neighbours"]) for p in pairs]
    assert [p.beta for p in results.pairs] == [p["beta"] for p in pairs]
    assert [p.distance for p in results.pairs] == [p["distance"] for p in pairs]


def test_threads_do_not_change_the_results():
    deck = [d for d in DECKS if d.parent.name == "tank-farm-large"][0]
    problem = fsa.read_deck(str(deck))
    one = problem.run(jobs=1)
    two = problem.run(jobs=2)
    assert one.total.tobytes() == two.total.tobytes()
    assert one.sublayer_settlement.tobytes() == two.sublayer_settlement.tobytes()
    assert one.report_text() == problem.run().report_text()


@pytest.mark.parametrize("edit, expected_item", [
    # a letter inside a number, a missing value at the end, a count past its table
    (lambda lines: lines.__setitem__(4, lines[4].replace("115.0", "1l5.0")), "layer 1: unit weight"),
    (lambda lines: lines.__setitem__(3, "4 4 6 151"), None),
    (lambda lines: lines.__setitem__(4, "1 4.0 115.0 9 1.0"), None),
])
def test_a_broken_deck_raises_the_command_lines_line(tmp_path, monkeypatch, command_line, edit,
                                                     expected_item):
    source = [d for d in DECKS if d.parent.name == "warehouse-us"][0]
    lines = source.read_text().split("\n")
    edit(lines)
    deck = tmp_path / "broken.dat"
    deck.write_text("\n".join(lines))
    cli = command_line(deck, json=False)
    assert cli.status == 2
    monkeypatch.chdir(tmp_path)
    with pytest.raises(fsa.DeckError) as raised:
        fsa.read_deck("broken.dat")
    error = raised.value
    assert isinstance(error, ValueError)
    assert str(error) == cli.fsa_lines[0]
    # The place is the one the line gives: broken.dat:LINE:COLUMN:
    place = cli.fsa_lines[0][len("fsa: "):].split(": ")[0].split(":")
    assert error.file == "broken.dat" == place[0]
    assert error.line == int(place[1])
    assert (error.column or 0) == (int(place[2]) if len(place) > 2 else 0)
    assert error.item == expected_item


def test_a_missing_deck_is_refused():
    with pytest.raises(fsa.DeckError, match="^fsa: cannot open nowhere.dat"):
        fsa.read_deck("nowhere.dat")


def test_the_module_reports_the_programs_version():
    import subprocess
    from conftest import FSA_BINARY
    shown = subprocess.run([FSA_BINARY, "--version"], capture_output=True, text=True).stdout
    assert fsa.__version__ in shown


def test_a_notebook_shows_the_summary_table_and_the_plan():
    deck = [d for d in DECKS if d.parent.name == "warehouse-us"][0]
    results = fsa.read_deck(str(deck)).run()
    html = results._repr_html_()
    assert html.startswith("<table>") and html.count("<tr>") == 1 + len(results.total)
    for total in results.total:
        assert "<td>%s</td></tr>" % total in html  # numpy's float32 text is the shortest too
    svg = results._repr_svg_()
    assert "<svg" in svg and svg.rstrip().endswith("</svg>")


def test_the_interpreter_is_free_while_a_run_works():
    # While one thread runs the full-capacity deck (seconds of engine work),
    # another thread wakes from a short sleep. Were the interpreter held
    # throughout the run, it could wake only once the run was over.
    import threading
    import time
    from conftest import SOURCE
    problem = fsa.read_deck(str(SOURCE / "bench" / "decks" / "mixed.dat"))
    times = {}

    def run():
        times["start"] = time.perf_counter()
        problem.run(jobs=1)
        times["end"] = time.perf_counter()

    worker = threading.Thread(target=run)
    worker.start()
    time.sleep(0.05)
    woke = time.perf_counter()
    worker.join()
    assert woke - times["start"] < 0.5 * (times["end"] - times["start"])
