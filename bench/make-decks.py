#!/usr/bin/env python3
"""Write the benchmark input decks of fsa into bench/decks/.

Three decks, each at the full size that fsa accepts: 150 settlement
points, 150 load entries and a soil profile of 775 half-unit sublayers
(the deepest layer bottom at 387.5 length units).

    circles.dat     150 loaded circles (U.S. units)
    rectangles.dat  150 loaded rectangles, most of them turned in plan (S.I.)
    mixed.dat       100 rectangles and circles and 50 friction pile caps,
                    pile kind 2 (U.S. units)

The decks are generated from a fixed seed, so running this script again
writes the same bytes.  Every value is written with a fixed number of
decimals, so the deck text is exactly what the program reads.  Nothing
lies on a lattice: centres, sizes, loadings and plan slopes are drawn at
random, and the settlement points are spread under, beside and along the
edges and rims of the loads.

Usage:  python3 bench/make-decks.py [OUTPUT_DIR]   (default bench/decks)
"""

import math
import os
import random
import sys

POINT_COUNT = 150
PROFILE_BOTTOM = 387.5  # 775 sublayers of 0.5

# Curve pressure range (ksf / kPa).  The range covers the overburden
# pressure of the top sublayer and, at the other end, the deepest
# overburden plus the largest stress increase, so that the strain is
# interpolated in every sublayer.
PRESSURE_RANGE = {1: (0.01, 250.0), 2: (0.5, 12000.0)}


# ---------------------------------------------------------------- helpers

def num(value, decimals=3):
    """Fixed-decimal text of a value; never '-0.000'."""
    text = f"{value:.{decimals}f}"
    if text.startswith("-") and float(text) == 0.0:
        text = text[1:]
    return text


def depth_text(depth):
    """Layer bottoms and area elevations share this text, so that an area
    placed on a layer bottom reads back as exactly that depth."""
    return num(depth, 1)


def uniform(rng, lo, hi):
    return lo + (hi - lo) * rng.random()


def pick(rng, items):
    return items[int(rng.random() * len(items)) % len(items)]


def chance(rng, p):
    return rng.random() < p


# ------------------------------------------------------------ soil profile

def make_layers(rng, units, count):
    """Layer bottoms on 0.5 steps, thin near the surface and thick below,
    the last at PROFILE_BOTTOM.  Returns (bottom, unit weight, curve,
    thickness factor) per layer."""
    halves_total = int(PROFILE_BOTTOM * 2)
    bottoms = []
    previous = 0
    for i in range(1, count):
        share = (i / count) ** 2.4 * uniform(rng, 0.8, 1.15)
        halves = max(previous + 3, int(round(share * halves_total)))
        bottoms.append(halves)
        previous = halves
    bottoms.append(halves_total)
    assert all(b > a for a, b in zip([0] + bottoms, bottoms))
    layers = []
    for i, halves in enumerate(bottoms):
        if units == 1:
            weight = uniform(rng, 100.0, 135.0)  # lb/ft**3
        else:
            weight = uniform(rng, 16.0, 21.5)  # kN/m**3
        layers.append({
            "bottom": halves / 2.0,
            "weight": weight,
            "curve": 0,  # assigned below
            "factor": 1.0 if chance(rng, 0.8) else uniform(rng, 0.85, 1.0),
        })
    return layers


def make_point_curve(rng, units, point_count):
    """Strain (percent) against pressure, pressures increasing on a jittered
    logarithmic scale; the curve is flat-ish (recompression) up to a
    preconsolidation pressure and steeper (virgin compression) above."""
    p_lo, p_hi = PRESSURE_RANGE[units]
    span = math.log10(p_hi / p_lo)
    steps = [0.0]
    for k in range(1, point_count - 1):
        steps.append((k + uniform(rng, -0.3, 0.3)) / (point_count - 1))
    steps.append(1.0)
    pressures = [p_lo * 10 ** (span * s) for s in steps]
    decimals = 3
    pressures = [float(num(p, decimals)) for p in pressures]
    pressures[0] = p_lo
    pressures[-1] = p_hi
    recompression = uniform(rng, 0.2, 1.0)  # percent per log cycle
    virgin = uniform(rng, 1.5, 6.0)
    preconsolidation = p_lo * 10 ** (span * uniform(rng, 0.25, 0.55))
    strains = [0.0]
    for k in range(1, point_count):
        mid = math.sqrt(pressures[k - 1] * pressures[k])
        per_cycle = virgin if mid > preconsolidation else recompression
        per_cycle *= uniform(rng, 0.85, 1.15)
        strains.append(strains[-1] + per_cycle * math.log10(pressures[k] / pressures[k - 1]))
    return list(zip(strains, pressures))


SOURCES = {
    1: ["SANDY SILT FILL - BORING B-{n}, BULK SAMPLE, REMOULDED",
        "SOFT SILTY CLAY - B-{n}, SHELBY TUBE, OEDOMETER",
        "MEDIUM STIFF CLAY - B-{n}, SHELBY TUBE, OEDOMETER",
        "CLAYEY SILT - B-{n}, PISTON SAMPLE, OEDOMETER",
        "STIFF CLAY - B-{n}, ROTARY CORE, OEDOMETER"],
    2: ["MADE GROUND - BH-{n}, BULK SAMPLE, REMOULDED",
        "SOFT GREY CLAY - BH-{n} U100 SAMPLE, OEDOMETER",
        "FIRM BROWN CLAY - BH-{n} U100 SAMPLE, OEDOMETER",
        "SILTY SAND - BH-{n}, CPT CORRELATION",
        "STIFF FISSURED CLAY - BH-{n} ROTARY CORE, OEDOMETER"],
}


def make_curves(rng, units, point_curves):
    """point_curves point curves followed by one single-slope curve
    (strain per log cycle)."""
    curves = []
    for c in range(point_curves):
        title = SOURCES[units][c % len(SOURCES[units])].format(n=c + 1)
        curves.append({"title": title,
                       "points": make_point_curve(rng, units, 10 + int(rng.random() * 6))})
    curves.append({"title": "DENSE SAND AND GRAVEL - CE PER LOG CYCLE, SPT CORRELATION",
                   "slope": uniform(rng, 0.3, 0.9)})
    return curves


def assign_curves(rng, layers, curves):
    """Every point curve is used; the slope curve serves one of the deeper
    layers."""
    point_curves = len(curves) - 1
    for i, layer in enumerate(layers):
        layer["curve"] = (i % point_curves) + 1
    deep = len(layers) - 2 - int(rng.random() * 2)
    layers[deep]["curve"] = len(curves)


# ------------------------------------------------------------------ loads

def rotate(x, y, slope):
    c = 1.0 / math.sqrt(1.0 + slope * slope)
    s = slope * c
    return x * c - y * s, x * s + y * c


def make_circle(rng, site, diameters, loadings):
    return {"shape": 2,
            "x": uniform(rng, 0.0, site[0]), "y": uniform(rng, 0.0, site[1]),
            "xlen": uniform(rng, *diameters), "slope": 0.0,
            "loading": uniform(rng, *loadings)}


def make_rectangle(rng, site, sides, loadings, turned_share):
    area = {"shape": 1,
            "x": uniform(rng, 0.0, site[0]), "y": uniform(rng, 0.0, site[1]),
            "xlen": uniform(rng, *sides), "ylen": uniform(rng, *sides),
            "slope": 0.0, "loading": uniform(rng, *loadings)}
    if chance(rng, turned_share):
        # Angles between 3 and 80 degrees either way.
        angle = math.radians(uniform(rng, 3.0, 80.0)) * (1 if chance(rng, 0.5) else -1)
        area["slope"] = math.tan(angle)
    return area


def place_elevations(rng, areas, layers, deeper_share):
    """Most areas at the surface, some on the bottom of layer 1 or 2."""
    for area in areas:
        area["elevation"] = 0.0
        if chance(rng, deeper_share):
            area["elevation"] = layers[int(rng.random() * 2)]["bottom"]


def make_piles(rng, site, count):
    piles = []
    for _ in range(count):
        cap_depth = float(num(uniform(rng, 1.5, 5.0), 1))
        no_friction = cap_depth + uniform(rng, 2.0, 12.0)
        piles.append({"x": uniform(rng, 0.0, site[0]), "y": uniform(rng, 0.0, site[1]),
                      "xlen": uniform(rng, 6.0, 18.0), "ylen": uniform(rng, 6.0, 18.0),
                      "cap": cap_depth, "nofric": no_friction,
                      "length": no_friction + uniform(rng, 15.0, 55.0),
                      "load": uniform(rng, 150.0, 1400.0)})
    return piles


# ----------------------------------------------------- settlement points

def point_near(rng, load):
    """A plan position related to one load: under it, near an edge or the
    rim, or beside it."""
    kind = rng.random()
    if load.get("shape") == 2:
        radius = load["xlen"] / 2.0
        theta = uniform(rng, 0.0, 2.0 * math.pi)
        if kind < 0.35:
            r = radius * math.sqrt(rng.random()) * 0.95
        elif kind < 0.70:
            r = radius + uniform(rng, -0.3, 0.3)  # close to the rim
        else:
            r = radius * uniform(rng, 1.1, 2.5)
        return load["x"] + r * math.cos(theta), load["y"] + r * math.sin(theta)
    a, b = load["xlen"] / 2.0, load["ylen"] / 2.0
    if kind < 0.35:
        u, v = uniform(rng, -a, a) * 0.95, uniform(rng, -b, b) * 0.95
    elif kind < 0.70:
        # close to an edge, a little inside or outside
        if chance(rng, 0.5):
            u = (a + uniform(rng, -0.2, 0.2)) * (1 if chance(rng, 0.5) else -1)
            v = uniform(rng, -b, b)
        else:
            u = uniform(rng, -a, a)
            v = (b + uniform(rng, -0.2, 0.2)) * (1 if chance(rng, 0.5) else -1)
    else:
        u = uniform(rng, a * 1.1, a * 2.5 + 5.0) * (1 if chance(rng, 0.5) else -1)
        v = uniform(rng, -b * 2.0, b * 2.0)
    du, dv = rotate(u, v, load.get("slope", 0.0))
    return load["x"] + du, load["y"] + dv


def make_points(rng, site, loads, layer_count):
    points = []
    for p in range(1, POINT_COUNT + 1):
        if chance(rng, 0.85):
            x, y = point_near(rng, pick(rng, loads))
        else:
            x, y = uniform(rng, 0.0, site[0]), uniform(rng, 0.0, site[1])
        first = 1
        if chance(rng, 0.15):
            first = 2 + int(rng.random() * min(2, layer_count - 1))
        points.append((p, x, y, first))
    return points


# ----------------------------------------------------------------- writer

def write_deck(path, title, units, layers, curves, points, areas, pile_kind, piles, notes):
    lines = [title[0][:68], title[1][:68], str(units),
             f"{len(layers)} {len(curves)} {len(points)} {len(areas)}"]
    for i, layer in enumerate(layers, start=1):
        lines.append(f"{i} {depth_text(layer['bottom'])} {num(layer['weight'], 2)} "
                     f"{layer['curve']} {num(layer['factor'], 2)}")
    for c, curve in enumerate(curves, start=1):
        if "points" in curve:
            lines.append(f"{c} {len(curve['points'])}")
            lines.append(curve["title"][:60])
            for strain, pressure in curve["points"]:
                lines.append(f"{num(strain, 3)} {num(pressure, 3)}")
        else:
            lines.append(f"{c} 0")
            lines.append(curve["title"][:60])
            lines.append(num(curve["slope"], 3))
    for p, x, y, first in points:
        lines.append(f"{p} {num(x)} {num(y)} {first}")
    for area in areas:
        lines.append(area["id"])
        ylen = area.get("ylen", area["xlen"])
        lines.append(f"{area['shape']} {num(area['x'])} {num(area['y'])} "
                     f"{num(area['xlen'])} {num(ylen)} {num(area['slope'])} "
                     f"{num(area['loading'])} {depth_text(area['elevation'])}")
    lines.append(str(len(piles)))
    lines.append(str(pile_kind))
    for k, pile in enumerate(piles, start=1):
        lines.append(f"{k} {num(pile['x'])} {num(pile['y'])} {num(pile['xlen'])} "
                     f"{num(pile['ylen'])} {num(pile['cap'], 1)} {num(pile['nofric'])} "
                     f"{num(pile['length'])} {num(pile['load'])}")
    lines.append("")
    lines.append("C " + "=" * 68)
    lines.append("C  Benchmark deck written by bench/make-decks.py; not read past here.")
    for note in notes:
        lines.append("C  " + note)
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def check_elevations(areas, layers):
    boundaries = {depth_text(0.0)} | {depth_text(layer["bottom"]) for layer in layers}
    for area in areas:
        assert depth_text(area["elevation"]) in boundaries, area


# ------------------------------------------------------------------ decks

def circles_deck(directory):
    rng = random.Random(7311)
    units = 1
    layers = make_layers(rng, units, 8)
    curves = make_curves(rng, units, 4)
    assign_curves(rng, layers, curves)
    site = (800.0, 520.0)
    areas = [make_circle(rng, site, (10.0, 75.0), (0.6, 3.2)) for _ in range(150)]
    place_elevations(rng, areas, layers, 0.12)
    for m, area in enumerate(areas, start=1):
        area["id"] = f"T{m:03d}"
    check_elevations(areas, layers)
    points = make_points(rng, site, areas, len(layers))
    write_deck(os.path.join(directory, "circles.dat"),
               ("BENCHMARK - TANK FARM, 150 CIRCULAR TANKS, 150 POINTS",
                "U.S. UNITS - 8 LAYERS TO 387.5 FT, 775 SUBLAYERS"),
               units, layers, curves, points, areas, 2, [],
               ["150 circles (tanks), diameters 10-75 ft, 0.6-3.2 ksf;",
                "some founded on the bottom of layer 1 or 2."])


def rectangles_deck(directory):
    rng = random.Random(4127)
    units = 2
    layers = make_layers(rng, units, 9)
    curves = make_curves(rng, units, 5)
    assign_curves(rng, layers, curves)
    site = (320.0, 210.0)
    areas = [make_rectangle(rng, site, (2.5, 35.0), (25.0, 180.0), 0.85) for _ in range(150)]
    place_elevations(rng, areas, layers, 0.12)
    for m, area in enumerate(areas, start=1):
        area["id"] = f"R{m:03d}"
    check_elevations(areas, layers)
    points = make_points(rng, site, areas, len(layers))
    write_deck(os.path.join(directory, "rectangles.dat"),
               ("BENCHMARK - INDUSTRIAL ESTATE, 150 RECTANGULAR FOOTINGS AND SLABS",
                "S.I. UNITS - 9 LAYERS TO 387.5 M, 775 SUBLAYERS, MOST TURNED"),
               units, layers, curves, points, areas, 2, [],
               ["150 rectangles, sides 2.5-35 m, 25-180 kPa, about 85 % turned",
                "in plan; some founded on the bottom of layer 1 or 2."])


def mixed_deck(directory):
    rng = random.Random(90210)
    units = 1
    layers = make_layers(rng, units, 7)
    curves = make_curves(rng, units, 4)
    assign_curves(rng, layers, curves)
    site = (700.0, 450.0)
    areas = []
    for _ in range(100):
        if chance(rng, 0.55):
            areas.append(make_rectangle(rng, site, (8.0, 110.0), (0.3, 2.8), 0.85))
        else:
            areas.append(make_circle(rng, site, (12.0, 80.0), (0.5, 3.0)))
    place_elevations(rng, areas, layers, 0.12)
    for m, area in enumerate(areas, start=1):
        area["id"] = ("R" if area["shape"] == 1 else "C") + f"{m:03d}"
    check_elevations(areas, layers)
    piles = make_piles(rng, site, 50)
    points = make_points(rng, site, areas + piles, len(layers))
    write_deck(os.path.join(directory, "mixed.dat"),
               ("BENCHMARK - PLANT SITE, 100 SLABS AND TANKS, 50 FRICTION PILE CAPS",
                "U.S. UNITS - 7 LAYERS TO 387.5 FT, 775 SUBLAYERS, PILE KIND 2"),
               units, layers, curves, points, areas, 2, piles,
               ["100 loaded areas (rectangles, most turned, and circles) and 50",
                "pile caps of friction piles, kind 2 (150-1400 kip per cap)."])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "decks")
    os.makedirs(directory, exist_ok=True)
    circles_deck(directory)
    rectangles_deck(directory)
    mixed_deck(directory)


if __name__ == "__main__":
    main()
