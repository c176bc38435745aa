#!/usr/bin/env python3
"""Times fsa fit and reports the coverage of its 95 % intervals.

Usage: bench/fit-bench.py [FSA] [--replications N]

1. The warehouse deck (examples/warehouse-us) with a time file: readings of
   six plates on the same 50 days made by a --time run of other values
   (curve 2's strains x 1.2, layer 2's cv 0.12 ft**2/day), with levelling
   noise; fsa fit of curve.2.strain_factor and time.layer.2.cv from the
   deck's own values. The time of the whole command (pictures and 10
   prediction samples included) should stay under a second.
2. The same over N seeded noise replications (default 50): how often each
   true value lies inside its reported 95 % interval (about 95 % expected).
3. bench/decks/circles.dat (150 points, 775 sublayers): three parameters
   from six plates; under 60 s.
"""
import csv
import json
import pathlib
import random
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
FSA = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 and not sys.argv[1].startswith("--") \
    else ROOT / "build/release/src/fsa"
REPLICATIONS = int(sys.argv[sys.argv.index("--replications") + 1]) \
    if "--replications" in sys.argv else 50


def run(arguments, cwd):
    subprocess.run([str(FSA)] + arguments, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def truth_readings(work, deck, time_text, items, values, points, days, name):
    """The settlement of `points` at `days` from a --time run of the deck
    with `items` (deck items by a study's --write-deck, time items by
    replacing 'cv = ...' lines given as {(layer): cv})."""
    study = ["deck = \"%s\"" % deck, "[sampling]", "method = \"sweep\""]
    for item, value in zip(items, values):
        study += ["[[variable]]", "item = \"%s\"" % item, "values = [%r]" % value]
    (work / f"{name}.toml").write_text("\n".join(study) + "\n")
    run(["study", f"{name}.toml", "--write-deck", "1", "truth"], work)
    (work / f"{name}-time.toml").write_text(
        "times = [%s]\n" % ", ".join(str(d) for d in days) + time_text)
    run([f"truth/{name}-1.dat", "--time", f"{name}-time.toml", "--csv", "csv", "-o", "out", "-q"],
        work)
    rows = list(csv.reader(open(work / f"csv/{name}-1-time.csv")))
    header = rows[0]
    out = {}
    for p in points:
        column = next(k for k, h in enumerate(header) if h.startswith(f"position {p} point "))
        out[p] = [float(r[column]) for r in rows[1:]]
    return out


def write_plates(path, exact, days, noise, seed):
    rnd = random.Random(seed)
    lines = ["point,time,settlement"]
    for p, series in exact.items():
        for d, s in zip(days, series):
            lines.append(f"{p},{d},{s + rnd.gauss(0.0, noise):.3f}")
    path.write_text("\n".join(lines) + "\n")


def fit(work, name, deck, time_file, items, extra=""):
    (work / f"{name}.toml").write_text(
        f"deck = \"{deck}\"\ntime = \"{time_file}\"\nreadings = \"{name}.csv\"\n"
        f"vary = [{', '.join(chr(34) + i + chr(34) for i in items)}]\nsamples = 10\n" + extra)
    start = time.perf_counter()
    run(["fit", f"{name}.toml", "-q", "-o", "fits"], work)
    seconds = time.perf_counter() - start
    return seconds, json.loads((work / f"fits/{name}-fit.json").read_text())


def main():
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        warehouse = ROOT / "examples/warehouse-us"
        time_text = (warehouse / "time.toml").read_text()
        truth_time = time_text.replace("cv = 0.08", "cv = 0.12")
        (work / "time.toml").write_text(time_text)
        days = [3 * k for k in range(1, 51)]
        points = [1, 2, 3, 4, 5, 6]
        items = ["curve.2.strain_factor", "time.layer.2.cv"]
        truth = [1.2, 0.12]
        exact = truth_readings(work, warehouse / "deck.dat", truth_time, items[:1], truth[:1],
                               points, days, "warehouse")
        write_plates(work / "w.csv", exact, days, 0.02, 1)
        seconds, document = fit(work, "w", warehouse / "deck.dat", "time.toml", items)
        print(f"warehouse, 2 parameters, 6 plates x 50 days: {seconds:.3f} s "
              f"({document['iterations']} iterations)")
        for p in document["parameters"]:
            print(f"  {p['item']}: {p['value']} +/- {p['standardError']:.3g}")

        inside = [0, 0]
        for seed in range(1, REPLICATIONS + 1):
            write_plates(work / "c.csv", exact, days, 0.02, 1000 + seed)
            _, document = fit(work, "c", warehouse / "deck.dat", "time.toml", items)
            for j, p in enumerate(document["parameters"]):
                if p["lower95"] is not None and p["lower95"] <= truth[j] <= p["upper95"]:
                    inside[j] += 1
        for j, item in enumerate(items):
            print(f"coverage of the 95 % interval of {item}: {inside[j]} of {REPLICATIONS}")

        circles = ROOT / "bench/decks/circles.dat"
        circles_time = "\n".join(
            ["[loading]", "construction_time = 30"] +
            [f"[layer.{n}]\n" + ("drainage = \"free\"" if n in (1, 3, 5, 8) else f"cv = {cv}")
             for n, cv in zip(range(1, 9), [0, 0.5, 0, 2.0, 0, 3.0, 4.0, 0])]) + "\n"
        # Layers 6 and 7 meet at a sand seam.
        circles_time = circles_time.replace("cv = 4.0", "cv = 4.0\ntop = \"drained\"")
        (work / "circles-time.toml").write_text(circles_time)
        items = ["curve.2.strain_factor", "time.layer.2.cv", "time.layer.4.cv"]
        points = [1, 20, 40, 75, 110, 150]
        exact = truth_readings(work, circles, circles_time.replace("cv = 0.5", "cv = 0.8"),
                               items[:1], [0.9], points, days, "circles")
        write_plates(work / "k.csv", exact, days, 0.02, 7)
        seconds, document = fit(work, "k", circles, "circles-time.toml", items)
        print(f"circles.dat, 3 parameters, 6 plates x 50 days: {seconds:.1f} s "
              f"({document['iterations']} iterations)")
        for p in document["parameters"]:
            print(f"  {p['item']}: {p['value']} identifiable {p['identifiable']}")


if __name__ == "__main__":
    main()
