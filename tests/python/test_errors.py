"""Every refusal of a study, a time file and a fit raises with the command
line's `fsa:` line, and with the place that line names as the exception's
file, line, column and item: the study file, its deck or its time file, the
time file of a problem, the fit file, its deck and its readings."""

import shutil
import subprocess

import pytest

import fsa
from conftest import FSA_BINARY, SOURCE

WAREHOUSE = SOURCE / "examples" / "warehouse-us"

# A sweep of the soft clay's strains on the warehouse deck; the faults below
# are written into it, or into the deck or time file it names.
STUDY = """\
deck = "deck.dat"
points = [1]

[sampling]
method = "sweep"

[[variable]]
item = "curve.2.strain_factor"
values = [0.8, 1.2]
"""

# The warehouse's layers, the soft clay's cv on line 8.
TIME = """\
[loading]
construction_time = 90

[layer.1]
drainage = "free"

[layer.2]
cv = 0.08
bottom = "drained"

[layer.3]
cv = 0.45

[layer.4]
drainage = "free"
"""

# Line 6 of the warehouse deck is soil layer 2: "2 10.0 105.0 2 1.0".
LAYER_2 = "2 10.0 105.0 2 1.0"


def study_case(tmp, study=STUDY, deck=None, time=None):
    """The study file, its deck and time file in `tmp`: how Python and the
    command line run it."""
    (tmp / "deck.dat").write_text(deck or (WAREHOUSE / "deck.dat").read_text())
    if time is not None:
        (tmp / "time.toml").write_text(time)
        study = study.replace('deck = "deck.dat"\n', 'deck = "deck.dat"\ntime = "time.toml"\n')
    (tmp / "study.toml").write_text(study)
    return (lambda: fsa.study("study.toml"),
            ["study", "study.toml", "-q", "-o", "out"])


def time_case(tmp, time):
    """A time file of the warehouse deck, run by Problem.time and by --time."""
    shutil.copy(WAREHOUSE / "deck.dat", tmp / "deck.dat")
    (tmp / "time.toml").write_text(time)

    def in_python():
        problem = fsa.read_deck("deck.dat")
        return problem.time("time.toml")
    return in_python, ["deck.dat", "--time", "time.toml", "-q", "-o", "out"]


def fit_case(tmp, fit=None, deck=None, time=None, readings=None):
    """The warehouse's fit and its files in `tmp`, each replaceable."""
    (tmp / "deck.dat").write_text(deck or (WAREHOUSE / "deck.dat").read_text())
    (tmp / "time-surcharge.toml").write_text(
        time or (WAREHOUSE / "time-surcharge.toml").read_text())
    (tmp / "plates.csv").write_text(readings or (WAREHOUSE / "plates.csv").read_text())
    (tmp / "fit.toml").write_text(fit or (WAREHOUSE / "fit.toml").read_text())
    return lambda: fsa.fit("fit.toml"), ["fit", "fit.toml", "-q", "-o", "out"]


def fit_text(old, new):
    return (WAREHOUSE / "fit.toml").read_text().replace(old, new)


# Each refusal: how its files are made, and where the error must point:
# file, line, column and item, None where the line names none.
REFUSALS = [
    ("a study file's value",
     lambda tmp: study_case(tmp, study=STUDY.replace('"sweep"', '"sweeep"')),
     ("study.toml", 5, 10, "sampling.method")),
    ("a study file's unknown key",
     lambda tmp: study_case(tmp, study=STUDY.replace("values =", "valeus =")),
     ("study.toml", 9, 1, "variable.valeus")),
    ("the deck of a study",
     lambda tmp: study_case(tmp, deck=(WAREHOUSE / "deck.dat").read_text().replace(
         LAYER_2, "2 10.0 1O5.0 2 1.0")),
     ("deck.dat", 6, 9, "layer 2: unit weight")),
    ("the time file of a study",
     lambda tmp: study_case(tmp, time=TIME.replace("cv = 0.08", 'cv = "fast"')),
     ("time.toml", 8, 6, "layer.2.cv")),
    ("a time file's value",
     lambda tmp: time_case(tmp, TIME.replace("cv = 0.08", "cv = -0.08")),
     ("time.toml", 8, 6, "layer.2.cv")),
    ("a time file that times a load the deck lacks",
     lambda tmp: time_case(tmp, TIME + "\n[area.9]\nstart = 10\n"),
     ("time.toml", 17, 1, "area.9")),
    ("a time file with a layer too many",
     lambda tmp: time_case(tmp, TIME + '\n[layer.5]\ndrainage = "free"\n'),
     ("time.toml", None, None, None)),
    ("a fit file's bound",
     lambda tmp: fit_case(tmp, fit=fit_text("upper = 3\n", "upper = 0.2\n")),
     ("fit.toml", 23, 9, 'bounds."curve.2.strain_factor".upper')),
    ("the deck of a fit",
     lambda tmp: fit_case(tmp, deck=(WAREHOUSE / "deck.dat").read_text().replace(
         LAYER_2, "2 10.0 105.0 2x 1.0")),
     ("deck.dat", 6, 15, "layer 2: curve index")),
    ("the readings' header",
     lambda tmp: fit_case(tmp, readings="point,time,settlment\n1,7,0.06\n"),
     ("plates.csv", 1, 12, "settlement")),
]


@pytest.mark.parametrize("make,where", [c[1:] for c in REFUSALS], ids=[c[0] for c in REFUSALS])
def test_a_refusal_raises_the_command_lines_line_and_its_place(tmp_path, monkeypatch, make,
                                                               where):
    monkeypatch.chdir(tmp_path)
    in_python, arguments = make(tmp_path)
    done = subprocess.run([FSA_BINARY, *arguments], capture_output=True, text=True, check=False)
    assert done.returncode == 2, done.stderr
    line = [s for s in done.stderr.splitlines() if s.startswith("fsa: ")]
    assert len(line) == 1, done.stderr
    with pytest.raises(fsa.DeckError) as raised:
        in_python()
    assert str(raised.value) == line[0]
    error = raised.value
    assert (error.file, error.line, error.column, error.item) == where
    # The place is the one the line names, in the line's own words.
    file, number, column, item = where
    place = ":".join(str(p) for p in (file, number, column) if p is not None) + ": "
    assert line[0].startswith("fsa: " + place)
    if item is not None:
        assert "(" + item in line[0]


def test_a_study_whose_deck_the_data_stop_raises_as_the_command_line_ends(tmp_path, monkeypatch):
    """A deck whose loaded areas fail their checks stops `fsa study` with
    exit status 1, as it stops a run: DataConditionError, at its place."""
    monkeypatch.chdir(tmp_path)
    deck = (SOURCE / "tests" / "data" / "golden" / "data-error" / "deck.dat").read_text()
    study_case(tmp_path, deck=deck, study=STUDY.replace("curve.2.strain_factor",
                                                        "layer.1.unit_weight"))
    done = subprocess.run([FSA_BINARY, "study", "study.toml", "-q", "-o", "out"],
                          capture_output=True, text=True, check=False)
    assert done.returncode == 1, done.stderr
    with pytest.raises(fsa.DataConditionError) as raised:
        fsa.study("study.toml")
    assert str(raised.value) == done.stderr.strip()
    assert (raised.value.file, raised.value.line, raised.value.column) == ("deck.dat", 11, 1)
