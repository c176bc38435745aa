#!/usr/bin/env python3
"""How wide should column footing F-1 of the warehouse be?

Reads the warehouse deck (examples/warehouse-us/deck.dat), keeps the column
load of footing F-1 (8 ft square at 3.0 ksf: 192 kips) and sweeps the
footing's width B from 5 to 14 ft, the bearing pressure following as
192 kips / B**2. Each width is one run of the engine, in process; the plot
shows the settlement of every settlement point of the deck against B, and
the table printed gives the numbers.

Usage (from the source folder, after a release build):
    PYTHONPATH=build/release/src/python /usr/bin/python3 examples/python/footing-width.py [PNG]
"""

import pathlib
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import fsa  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
DECK = HERE.parent / "warehouse-us" / "deck.dat"


def main():
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path("footing-width.png")
    problem = fsa.read_deck(str(DECK))
    footing = next(a for a in problem.areas if a.identifier == "F-1")
    column_load = footing.loading * footing.xlen * footing.ylen  # kips

    widths = np.arange(5.0, 14.01, 0.5)
    settlements = []
    for width in widths:
        trial = problem.copy()
        f1 = next(a for a in trial.areas if a.identifier == "F-1")
        f1.xlen = f1.ylen = width
        f1.loading = column_load / (width * width)
        settlements.append(trial.run().total)
    settlements = np.array(settlements)  # widths x points

    units = "in" if problem.units == "US" else "mm"
    print("B (ft)  q (ksf)  " + "  ".join("pt %3d" % p.point_number for p in problem.points))
    for width, row in zip(widths, settlements):
        print("%6.1f  %7.3f  " % (width, column_load / width**2) +
              "  ".join("%6.3f" % s for s in row))

    figure, axes = plt.subplots(figsize=(10, 5), dpi=120)
    for k, point in enumerate(problem.points):
        under = abs(point.x - footing.centre_x) < 1e-3 and abs(point.y - footing.centre_y) < 1e-3
        axes.plot(widths, settlements[:, k], marker="o", markersize=3,
                  linewidth=2.5 if under else 1.2,
                  label="point %d (%g, %g)%s" % (point.point_number, point.x, point.y,
                                                  ", under F-1" if under else ""))
    axes.axvline(footing.xlen, color="grey", linestyle=":", linewidth=1)
    axes.annotate("as designed (%g ft)" % footing.xlen, (footing.xlen, axes.get_ylim()[1]),
                  textcoords="offset points", xytext=(4, -12), fontsize=8, color="grey")
    axes.set_xlabel("width B of footing F-1 (ft), column load %.0f kips kept" % column_load)
    axes.set_ylabel("total settlement (%s)" % units)
    axes.set_title(problem.title[0], fontsize=9)
    axes.grid(True, linewidth=0.3)
    axes.legend(fontsize=8, loc="upper left", bbox_to_anchor=(1.01, 1.0))
    figure.tight_layout()
    figure.savefig(output)
    print("wrote", output)


if __name__ == "__main__":
    main()
