#!/usr/bin/env python3
"""How compressible are the warehouse's clays, judged by its settlement plates?

Reads the plates' readings from a CSV (point, time in days, settlement in
inches; by default examples/warehouse-us/plates.csv, four plates read weekly
for 300 days), fits the strain factors of the two clay curves of the
warehouse deck to them through its staged time file (the stockpile pad is a
surcharge that comes off at day 400), and prints the fitted values with
their 95 % intervals and each plate's state. The picture shows one plate
(by default point 4, under the surcharge): its readings, the fitted
settlement with its 5-95 % band, the settlement the deck predicted before
the fit, Asaoka's final from the readings alone, and every plate's residuals
below.

Usage (from the source folder, after a release build):
    PYTHONPATH=build/release/src/python /usr/bin/python3 examples/python/plates.py \\
        [READINGS.csv] [POINT] [PNG]
"""

import csv
import pathlib
import sys
import tomllib

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import fsa  # noqa: E402

HERE = pathlib.Path(__file__).resolve().parent
WAREHOUSE = HERE.parent / "warehouse-us"


def read_plates(path):
    """The readings file's columns, as a monitoring export gives them."""
    with open(path, newline="") as readings:
        rows = list(csv.DictReader(readings))
    return (np.array([int(r["point"]) for r in rows]),
            np.array([float(r["time"]) for r in rows]),
            np.array([float(r["settlement"]) for r in rows]))


def main():
    readings = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else WAREHOUSE / "plates.csv"
    shown = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    output = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else pathlib.Path("plates.png")

    points, times, settlements = read_plates(readings)
    print("%d readings of plates %s, days %g to %g" % (
        len(points), ", ".join(str(p) for p in np.unique(points)), times.min(), times.max()))

    time_file = WAREHOUSE / "time-surcharge.toml"
    with open(time_file, "rb") as staged:
        removal = tomllib.load(staged)["area"]["4"]["removed"]
    # Predictions every five days to two years, past the surcharge's removal,
    # for a smooth curve and band (a fit predicts at 200 times at most).
    curve_times = [float(t) for t in np.arange(1.0, 730.1, 5.0)]
    spec = {
        "deck": str(WAREHOUSE / "deck.dat"),
        "time": str(time_file),
        "readings": str(readings.resolve()),
        "vary": ["curve.2.strain_factor", "curve.3.strain_factor"],
        "from": 14,  # the first fortnight's readings are of the fill going on
        "predict": curve_times,
        "asaoka_interval": 28,
        "bounds": {item: {"lower": 0.3, "upper": 3.0}
                   for item in ("curve.2.strain_factor", "curve.3.strain_factor")},
    }
    fit = fsa.fit(spec)

    print("\n%-24s %8s %8s %8s  %s" % ("item", "start", "fitted", "se", "95 % interval"))
    for value in fit.parameters:
        interval = ("%.3f - %.3f" % (value.lower95, value.upper95) if value.identifiable
                    else "not identifiable")
        print("%-24s %8.3f %8.3f %8.3f  %s" % (value.item, value.start, value.value,
                                               value.standard_error, interval))
    print("correlation of the two: %.2f" % fit.correlation[0, 1])
    print("RMS %.3f in over %d readings, R2 %.4f" % (fit.rms, fit.readings_fitted, fit.r2))
    # Asaoka's final rests on the readings alone; with beta1 near 1 (a plate
    # still loading, or barely moving) it runs away and says little.
    print("\npoint  last day  reading  fitted  final now  degree   Asaoka: final  beta1")
    for plate in fit.plates:
        asaoka = "%13.2f" % plate.asaoka_final if plate.asaoka_final is not None else "%13s" % "none"
        beta1 = "%.3f" % plate.asaoka_beta1 if plate.asaoka_beta1 is not None else "-"
        print("%5d  %8g  %7.2f  %6.2f  %9.2f  %5.1f %%  %s  %s" % (
            plate.point, plate.last_time, plate.last_reading, plate.fitted_now, plate.final_now,
            100 * plate.degree_now, asaoka, beta1))

    plate = next(p for p in fit.plates if p.point == shown)
    predicted = next(p for p in fit.predictions if p.point == shown)
    mine = fit.point == shown
    figure, (above, below) = plt.subplots(
        2, 1, figsize=(10, 7.5), dpi=120, sharex=True, layout="constrained",
        gridspec_kw={"height_ratios": [3, 1]})
    last = len(predicted.times) - 1
    above.fill_between(predicted.times, predicted.p5, predicted.p95, color="tab:blue",
                       alpha=0.18, linewidth=0,
                       label="5-95 %% band (%.2f to %.2f in at day %g)" % (
                           predicted.p5[last], predicted.p95[last], predicted.times[last]))
    above.plot(predicted.times, predicted.fitted, color="tab:blue", linewidth=1.8,
               label="fitted: " + ", ".join("%s %.2f" % (v.item, v.value)
                                            for v in fit.parameters))
    above.plot(predicted.times, predicted.unfitted, color="grey", linestyle="--", linewidth=1.2,
               label="deck before the fit")
    counted = mine & fit.counted
    above.plot(fit.time[counted], fit.reading[counted], "o", color="black", markersize=3.5,
               label="readings")
    above.plot(fit.time[mine & ~fit.counted], fit.reading[mine & ~fit.counted], "o",
               markerfacecolor="none", color="black", markersize=3.5,
               label="readings not fitted (fill going on)")
    if plate.asaoka_final is not None:
        above.axhline(plate.asaoka_final, color="tab:red", linestyle=":", linewidth=1.2,
                      label="Asaoka's final from the readings: %.2f in" % plate.asaoka_final)
    above.axvline(removal, color="tab:green", linestyle="-.", linewidth=1)
    # The time code has no rebound: where the plate carries the surcharge
    # alone, its settlement stays level once the surcharge is off.
    above.text(removal, 0.97, " surcharge off (day %g); no rebound modelled" % removal,
               fontsize=8, color="tab:green", va="top", transform=above.get_xaxis_transform())
    above.invert_yaxis()  # settlement downward, as the plate goes
    above.set_ylabel("settlement (in)")
    above.set_title("Plate at point %d: %d readings, fitted to all four plates (RMS %.2f in)"
                    % (shown, plate.readings, fit.rms), fontsize=10)
    above.grid(True, linewidth=0.3)
    above.legend(fontsize=8, loc="center right")

    for point in np.unique(fit.point):
        at = (fit.point == point) & fit.counted
        below.plot(fit.time[at], fit.residual[at], marker=".", linewidth=0.6,
                   label="point %d" % point)
    below.axhline(0.0, color="black", linewidth=0.6)
    below.set_ylabel("residual (in)")
    below.set_title("fitted less reading, every plate's fitted readings", fontsize=8)
    below.set_xlabel("time (days)")
    below.grid(True, linewidth=0.3)
    below.legend(fontsize=7, ncol=4, loc="upper right")
    figure.savefig(output)
    print("\nwrote", output)


if __name__ == "__main__":
    main()
