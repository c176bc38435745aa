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
