"""A fit from Python equals `fsa fit`'s files: the fitted values, the
readings' fitted settlement and residuals, Asaoka's construction and the
predictions; the fit given by path or as a dict; refusals raised with the
command line's line and where it points."""

import csv
import io
import json
import subprocess
import sys
import tomllib

import numpy as np
import pytest

import fsa
from conftest import FSA_BINARY, SOURCE

WAREHOUSE = SOURCE / "examples" / "warehouse-us"


def fit_text(**replace):
    """The warehouse's fit file, its files named by absolute path and fewer
    prediction samples; `replace` swaps further keys' lines."""
    text = (WAREHOUSE / "fit.toml").read_text()
    for key in ("deck", "time", "readings"):
        name = tomllib.loads(text)[key]
        text = text.replace('%s = "%s"' % (key, name), '%s = "%s"' % (key, WAREHOUSE / name))
    text = text.replace("asaoka_interval = 28", "asaoka_interval = 28\nsamples = 24")
    for old, new in replace.items():
        text = text.replace(old, new)
    return text


def command_line_fit(path, out):
    return subprocess.run([FSA_BINARY, "fit", str(path), "-o", str(out), "-q", "-j", "1"],
                          capture_output=True, text=True, check=False)


@pytest.fixture(scope="module")
def fitted(tmp_path_factory):
    """The small fit run once by the command line and once from Python."""
    folder = tmp_path_factory.mktemp("fit")
    path = folder / "plates.toml"
    path.write_text(fit_text())
    done = command_line_fit(path, folder / "out")
    assert done.returncode == 0, done.stderr
    return path, folder / "out", fsa.fit(str(path), jobs=1)


def test_fit_equals_the_command_lines_files(fitted):
    _, out, result = fitted
    assert result.to_json() == (out / "plates-fit.json").read_text()
    assert result.csv_text() == (out / "plates-fit.csv").read_text()

    # The readings' arrays are the CSV's columns to the last bit.
    rows = [r for r in csv.reader(io.StringIO(result.csv_text()))][1:]
    readings = [r for r in rows if r[0] == "reading"]
    assert len(readings) == len(result.fitted) > 0
    assert result.point.tolist() == [int(r[1]) for r in readings]
    for array, column, kind in ((result.time, 2, np.float32), (result.reading, 3, np.float32),
                                (result.fitted, 4, np.float32), (result.residual, 5, np.float64)):
        assert array.dtype == kind
        assert array.tobytes() == np.array([r[column] for r in readings], dtype=kind).tobytes()
    assert result.counted.tolist() == [r[6] == "yes" for r in readings]
    assert np.array_equal(result.residual, result.fitted.astype(np.float64) - result.reading)

    # The fitted values, the correlation and each plate, as the JSON has them.
    document = json.loads(result.to_json())
    assert [p.item for p in result.parameters] == [p["item"] for p in document["parameters"]]
    for value, entry in zip(result.parameters, document["parameters"]):
        assert (value.value, value.start, value.identifiable) == (
            np.float32(entry["value"]), np.float32(entry["start"]), entry["identifiable"])
        assert value.lower95 < value.value < value.upper95
        assert value.standard_error == pytest.approx(entry["standardError"], rel=1e-15)
    assert result.correlation.shape == (2, 2)
    assert np.allclose(result.correlation, np.array(document["correlation"]), rtol=1e-15)
    assert (result.rms, result.r2) == pytest.approx((document["rms"], document["rSquared"]),
                                                    rel=1e-15)
    assert [p.point for p in result.plates] == [p["point"] for p in document["points"]]
    for plate, entry in zip(result.plates, document["points"]):
        assert plate.final_primary == np.float32(entry["finalPrimary"])
        assert plate.asaoka_final == pytest.approx(entry["asaoka"]["ultimate"], rel=1e-15)
        assert len(plate.asaoka_series) == entry["asaoka"]["intervals"] + 1
    predicted = document["predictions"]["points"]
    assert [p.point for p in result.predictions] == [p["point"] for p in predicted]
    for plate, entry in zip(result.predictions, predicted):
        assert plate.times.tolist() == [a["time"] for a in entry["atTimes"]] == [400, 730, 3650]
        assert plate.fitted.tolist() == [np.float32(a["fitted"]) for a in entry["atTimes"]]
        assert np.allclose(plate.p95, [a["p95"] for a in entry["atTimes"]], rtol=1e-15)
        assert np.all(plate.p5 <= plate.p95)
        assert plate.final_primary["p50"] == pytest.approx(entry["finalPrimary"]["p50"],
                                                           rel=1e-15)


def test_a_fit_as_a_dict_fits_the_same(fitted):
    path, _, result = fitted
    tables = tomllib.loads(path.read_text())
    as_dict = fsa.fit(tables)
    assert as_dict.csv_text() == result.csv_text()
    assert json.loads(as_dict.to_json())["fitFile"] == "<fit dict>"


# Each refusal: the change to the fit file (or the readings it names), and
# where the error must point: file, line or None, column or None, item.
REFUSALS = [
    ("a vary item the deck lacks",
     {'"curve.3.strain_factor"]': '"curve.9.strain_factor"]'}, None,
     ("plates.toml", 12, 34, "vary")),
    ("a key the fit file does not have",
     {"from = 14": "form = 14"}, None, ("plates.toml", 15, 1, "form")),
    ("an Asaoka interval cutting a plate's readings too fine",
     {"asaoka_interval = 28": "asaoka_interval = 1e-30"}, None,
     ("plates.toml", 19, 19, "asaoka_interval")),
    ("a readings file that is missing",
     {"plates.csv": "missing.csv"}, None, ("plates.toml", 9, 12, "readings")),
    ("a reading with a decimal comma",
     {"plates.csv": "bad.csv"}, "point,time,settlement\n1,7,0.06\n1,14,\"0,10\"\n",
     ("bad.csv", 3, 8, "settlement")),
    ("a reading of a point the deck lacks",
     {"plates.csv": "bad.csv"}, "point,time,settlement\n1,7,0.06\n42,14,0.1\n",
     ("bad.csv", 3, 1, "point")),
]


@pytest.mark.parametrize("change,readings,where", [c[1:] for c in REFUSALS],
                         ids=[c[0] for c in REFUSALS])
def test_a_refused_fit_raises_the_command_lines_line(tmp_path, change, readings, where):
    text = fit_text(**change)
    for name in ("plates.csv", "missing.csv", "bad.csv"):
        text = text.replace(str(WAREHOUSE / name), name)
    if "plates.csv" in text:
        (tmp_path / "plates.csv").write_bytes((WAREHOUSE / "plates.csv").read_bytes())
    if readings is not None:
        (tmp_path / "bad.csv").write_text(readings)
    path = tmp_path / "plates.toml"
    path.write_text(text)
    done = command_line_fit(path, tmp_path / "out")
    assert done.returncode == 2
    line = [s for s in done.stderr.splitlines() if s.startswith("fsa: ")]
    assert len(line) == 1
    with pytest.raises(fsa.DeckError) as raised:
        fsa.fit(path)
    assert str(raised.value) == line[0]
    file, number, column, item = where
    assert raised.value.file.endswith(file)
    assert (raised.value.line, raised.value.column, raised.value.item) == (number, column, item)


def test_a_fit_whose_predictions_cannot_be_made_raises_the_command_lines_line(tmp_path):
    # Plate 4 read once as 1e15 in, and the soft clay's cv fitted: no
    # sample of the fitted values runs. The command line writes the fit's
    # files without predictions and ends with status 1; Python, which
    # writes no files, raises as that status says.
    (tmp_path / "plates.csv").write_text((WAREHOUSE / "plates.csv").read_text() + "4,1000,1e15\n")
    text = fit_text(**{'"curve.3.strain_factor"]': '"time.layer.2.cv"]',
                       '[bounds."curve.3.strain_factor"]\nlower = 0.3\nupper = 3\n': "",
                       str(WAREHOUSE / "plates.csv"): "plates.csv"})
    path = tmp_path / "plates.toml"
    path.write_text(text)
    done = command_line_fit(path, tmp_path / "out")
    assert done.returncode == 1, done.stderr
    line = [s for s in done.stderr.splitlines() if s.startswith("fsa: ")]
    assert len(line) == 1
    assert "the predictions could not be made" in line[0]
    document = json.loads((tmp_path / "out" / "plates-fit.json").read_text())
    assert document["predictions"]["points"] == []
    with pytest.raises(fsa.DataConditionError) as raised:
        fsa.fit(path, jobs=1)
    assert str(raised.value) == line[0]


# Fits whose derivative steps meet the model's limits, by the change to the
# surcharge time file's [area.4] and [area.5] tables, the item fitted and its
# bounds: each runs, or raises the command line's one line.
STEPS = [
    ("a start at 0", "start = 0\n", "", "time.area.4.start", ""),
    ("a start at 0 bounded below the step", "start = 0\n", "", "time.area.4.start",
     '[bounds."time.area.4.start"]\nupper = 5e-5\n'),
    ("a removal only the silo's may set", "", "removed = 400\n", "time.area.4.removed", ""),
]

# In an interpreter of its own: a crash in the solver takes it down, not the
# tests' one.
FIT_IN_PYTHON = """
import sys
import fsa
try:
    fsa.fit(sys.argv[1], jobs=1)
    print("ran")
except fsa.DeckError as error:
    print(error)
"""


@pytest.mark.parametrize("pad,silo,item,bounds", [c[1:] for c in STEPS],
                         ids=[c[0] for c in STEPS])
def test_a_fit_at_the_models_limits_runs_or_raises(tmp_path, pad, silo, item, bounds):
    time = (WAREHOUSE / "time-surcharge.toml").read_text()
    time = time.replace("[area.4]\n", "[area.4]\n" + pad).replace("[area.5]\n", "[area.5]\n" + silo)
    (tmp_path / "time.toml").write_text(time)
    path = tmp_path / "plates.toml"
    path.write_text('deck = "%s"\ntime = "time.toml"\nreadings = "%s"\nvary = ["%s"]\n'
                    'samples = 10\n%s' % (WAREHOUSE / "deck.dat", WAREHOUSE / "plates.csv",
                                          item, bounds))
    done = command_line_fit(path, tmp_path / "out")
    assert done.returncode in (0, 2), done.stderr
    lines = done.stderr.splitlines()
    in_python = subprocess.run([sys.executable, "-c", FIT_IN_PYTHON, str(path)],
                               capture_output=True, text=True, check=False)
    assert in_python.returncode == 0, in_python.stderr
    assert in_python.stderr == ""
    if done.returncode == 0:
        assert all(line.startswith("fit ") for line in lines), done.stderr
        assert in_python.stdout == "ran\n"
    else:
        assert len(lines) == 1 and lines[0].startswith("fsa: "), done.stderr
        assert in_python.stdout == lines[0] + "\n"
