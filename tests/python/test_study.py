"""A design study from Python equals `fsa study`'s files: the samples, the
statistics and the summary, the study given by path or as a dict."""

import csv
import io
import json
import subprocess
import tomllib

import numpy as np
import pytest

import fsa
from conftest import FSA_BINARY, SOURCE

WAREHOUSE = SOURCE / "examples" / "warehouse-us"


@pytest.fixture
def small_study(tmp_path):
    """The warehouse's uncertainty study with fewer samples, its deck named by path."""
    with open(WAREHOUSE / "uncertainty.toml", "rb") as study:
        tables = tomllib.load(study)
    tables["deck"] = str(WAREHOUSE / "deck.dat")
    tables["sampling"]["samples"] = 60
    text = (WAREHOUSE / "uncertainty.toml").read_text()
    text = text.replace('deck = "deck.dat"', 'deck = "%s"' % tables["deck"])
    text = text.replace("samples = 2000", "samples = 60")
    path = tmp_path / "small.toml"
    path.write_text(text)
    return path, tables


def test_study_equals_the_command_lines_files(small_study, tmp_path):
    path, tables = small_study
    out = tmp_path / "out"
    done = subprocess.run([FSA_BINARY, "study", str(path), "-o", str(out), "-q", "-j", "1"],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    study = fsa.study(str(path), jobs=1)
    assert study.samples_csv() == (out / "small-samples.csv").read_text()
    assert study.to_json() == (out / "small-study.json").read_text()
    assert study.summary_csv() == (out / "small-study-summary.csv").read_text()
    # The arrays are the samples file's columns, to the last bit.
    rows = list(csv.reader(io.StringIO(study.samples_csv())))
    rows = rows[1:]  # past the header
    assert study.values.shape == (60, len(study.variables))
    assert study.settlement.shape[0] == 60
    values = np.array([[r[1 + v] for v in range(len(study.variables))] for r in rows],
                      dtype=np.float32)
    assert study.values.tobytes() == values.tobytes()
    points = study.settlement.shape[1]
    first = 1 + len(study.variables)
    settled = np.array([r[first:first + points] for r in rows], dtype=np.float32)
    assert study.settlement.tobytes() == settled.tobytes()
    assert study.ends == [r[-1] for r in rows]
    document = json.loads(study.to_json())
    assert study.statistics["normal_samples"] == 60
    assert len(study.statistics["points"]) == points > 0
    assert [p["mean"] for p in study.statistics["points"]] == [
        p["mean"] for p in document["points"]]
    # As a dict, the same samples.
    as_dict = fsa.study(tables)
    assert as_dict.settlement.tobytes() == study.settlement.tobytes()
    assert as_dict.summary_csv() == study.summary_csv()


def test_a_study_item_the_deck_lacks_is_refused(small_study):
    _, tables = small_study
    tables["variable"][0]["item"] = "curve.9.strain_factor"
    with pytest.raises(fsa.DeckError, match=r"^fsa: <study dict>:\d+:\d+: .*\(curve.9.strain_factor\)$"):
        fsa.study(tables)


def test_a_study_of_how_long_equals_the_command_lines_files(tmp_path):
    """The embankment's drain spacing sweep: its time file read and varied
    as `fsa study` does, the time columns of the samples file to the bit."""
    source = SOURCE / "examples" / "embankment-us" / "drain-spacing.toml"
    out = tmp_path / "out"
    done = subprocess.run([FSA_BINARY, "study", str(source), "-o", str(out), "-q", "-j", "1"],
                          capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    study = fsa.study(str(source), jobs=1)
    assert study.samples_csv() == (out / "drain-spacing-samples.csv").read_text()
    assert study.to_json() == (out / "drain-spacing-study.json").read_text()
    assert study.summary_csv() == (out / "drain-spacing-study-summary.csv").read_text()
    kinds = [kind for kind, _ in study.time_quantities]
    assert kinds == ["t50", "t90", "settlement_at", "settlement_at", "removal_time"]
    samples, points = study.settlement.shape
    assert study.time_values.shape == (samples, points, len(kinds))
    rows = list(csv.reader(io.StringIO(study.samples_csv())))
    header, rows = rows[0], rows[1:]
    first = header.index("position 1 point 1 t50 (days)")
    columns = np.array([r[first:first + points * len(kinds)] for r in rows], dtype=np.float32)
    assert study.time_values.reshape(samples, -1).tobytes() == columns.tobytes()
    # Wider drains, slower: t90 under the centre line grows with the spacing.
    t90 = study.time_values[:, 0, kinds.index("t90")]
    assert np.all(np.diff(t90) > 0)


def test_a_study_whose_time_file_is_missing_is_refused_as_the_command_line_does(tmp_path):
    embankment = SOURCE / "examples" / "embankment-us"
    text = (embankment / "drain-spacing.toml").read_text()
    text = text.replace('deck = "deck.dat"', 'deck = "%s"' % (embankment / "deck.dat"))
    text = text.replace('time = "time-drains.toml"', 'time = "no-such-time.toml"')
    path = tmp_path / "spacing.toml"
    path.write_text(text)
    done = subprocess.run([FSA_BINARY, "study", str(path), "-q"], capture_output=True, text=True)
    assert done.returncode == 2
    with pytest.raises(fsa.DeckError) as raised:
        fsa.study(str(path))
    assert str(raised.value) == done.stderr.strip()
