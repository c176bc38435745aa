"""Checks the HTML page of a study as a reader and a printer see it.

Usage: check_study_page.py FSA OUTDIR STUDY.toml

Runs FSA study STUDY --html, and a sweep of two of its deck's loads made
here, then checks for each page that it parses as HTML5 (html5lib, strict)
and that tidy finds no error; that its tables hold the JSON's statistics and
shares above the limits at the printed precision; that the items are named
by the deck's identifiers; that a sweep speaks of cases and gives neither
probabilities nor percentiles; that Chromium prints it with the tables
first and the pictures whole, two to a page where they fit; that a second
run gives the same bytes.
"""
import json
import pathlib
import re
import shutil
import sys

import html5lib

from page_checks import check, chromium, failures, run

def pdf_pages(pdf):
    text = run(["pdftotext", "-layout", str(pdf), "-"]).stdout
    pages = text.split("\f")
    return pages[:-1] if pages and not pages[-1].strip() else pages


def cell_text(cell):
    return "".join(cell.itertext()).strip()


def section_rows(tree, section_id):
    """The body rows of the first table of a section, as lists of cell texts."""
    section = tree.find(f".//section[@id='{section_id}']")
    if section is None:
        return None
    body = section.find(".//table/tbody")
    if body is None:
        return []
    return [[cell_text(cell) for cell in row] for row in body.iter("tr")]


def close_to(text, value, scale=1.0):
    """Whether `text` is `value` (times `scale`) to the decimals it is printed with."""
    match = re.fullmatch(r"(-?\d+(?:\.(\d+))?)(?: %)?", text)
    if not match:
        return False
    decimals = len(match.group(2) or "")
    return abs(float(match.group(1)) - value * scale) <= 0.5 * 10.0 ** -decimals + 1e-9


def check_page(fsa, work, study, expect_identifiers):
    name = study.stem
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    result = run([fsa, "study", str(study), "-q", "-o", str(work / "out"),
                  "--html", str(work / "html")])
    check(result.returncode == 0, f"{name}: fsa ended with {result.returncode}: {result.stderr}")
    page = work / "html" / f"{name}-study.html"
    if not page.exists():
        check(False, f"{name}: no page {page}")
        return
    document = json.loads((work / "out" / f"{name}-study.json").read_text())
    body = page.read_bytes()
    sweep = document["method"] == "sweep"

    try:
        html5lib.HTMLParser(strict=True).parse(body)
    except Exception as error:  # html5lib raises ParseError with the position
        check(False, f"{name}: not valid HTML5: {error}")
    tidy = run(["tidy", "-e", "-q", str(page)])
    check(tidy.returncode < 2, f"{name}: tidy found errors: {tidy.stderr[:500]}")
    check(b"<?xml" not in body, f"{name}: an XML declaration inside the page")
    ids = re.findall(rb' id="([^"]+)"', body)
    check(len(ids) == len(set(ids)), f"{name}: an id used twice")
    tree = html5lib.parse(body, namespaceHTMLElements=False)

    # What was varied: every item of the JSON, by its deck name where it has one.
    varied = section_rows(tree, "varied") or []
    items = [row[0] for row in varied]
    check(items == [v["item"] for v in document["variables"]],
          f"{name}: the varied items {items}, not the JSON's")
    names = {row[0]: row[1] for row in varied}
    for item, identifier in expect_identifiers.items():
        check(names.get(item) == identifier,
              f"{name}: {item} named '{names.get(item)}', not '{identifier}'")

    # The statistics of every point, at the printed precision.
    rows = section_rows(tree, "statistics") or []
    points = document["points"]
    check(len(rows) == len(points), f"{name}: {len(rows)} rows of statistics, {len(points)} points")
    keys = ["mean", "min", "max"] if sweep else ["mean", "sd", "p5", "p50", "p95", "min", "max"]
    for row, point in zip(rows, points):
        check(row[0] == str(point["pointNo"]), f"{name}: statistics row {row[0]}, point "
              f"{point['pointNo']}")
        check(len(row) == 1 + len(keys), f"{name}: point {row[0]}: {len(row)} columns")
        for text, key in zip(row[1:], keys):
            check(close_to(text, point[key]),
                  f"{name}: point {row[0]}: {key} '{text}', the JSON {point[key]}")

    # The shares above the limits, as percentages.
    rows = section_rows(tree, "exceedance") or []
    if document["limits"]:
        check(len(rows) == len(points), f"{name}: {len(rows)} rows of shares")
        for row, point in zip(rows, points):
            for text, share in zip(row[1:], point["exceedance"]):
                check(close_to(text, share, 100.0),
                      f"{name}: point {row[0]}: share '{text}', the JSON {share}")

    # A sweep's cases are chosen values: no probability, no percentile.
    words = " ".join(tree.find(".//main").itertext())
    if sweep:
        check("case" in words, f"{name}: a sweep's page does not speak of cases")
        for wrong in ("probabilit", "5 %", "95 %", "P("):
            check(wrong not in words, f"{name}: a sweep's page says '{wrong}'")

    # Printed: the tables first, then the pictures, each whole on a page,
    # two to a page where they fit; the pictures as many as drawn.
    pictures = len(list((work / "out").glob(f"{name}-*.svg")))
    figures = tree.findall(".//figure")
    check(len(figures) == pictures, f"{name}: {len(figures)} figures, {pictures} pictures")
    pdf = work / f"{name}.pdf"
    printed = chromium(f"--print-to-pdf={pdf}", page.as_uri())
    check(pdf.exists(), f"{name}: chromium printed nothing: {printed.stderr[-500:]}")
    if pdf.exists():
        pages = pdf_pages(pdf)
        captions = [len(re.findall(r"^\s*Figure \d+\.", text, re.M)) for text in pages]
        check(sum(captions) == pictures,
              f"{name}: {sum(captions)} figure captions printed, {pictures} pictures")
        check(max(captions) <= 2, f"{name}: more than two figures on a page")
        most = 2 + (pictures + 1) // 2
        check(len(pages) <= most, f"{name}: {len(pages)} pages for {pictures} pictures, "
              f"at most {most}")
        first = re.sub(r"\s+", " ", pages[0])
        check("1. What was varied and how" in first and "2. Settlement of each point" in first,
              f"{name}: the first printed page lacks the varied items or the statistics")

    again = run([fsa, "study", str(study), "-q", "-o", str(work / "again"),
                 "--html", str(work / "again")])
    check(again.returncode == 0 and (work / "again" / page.name).read_bytes() == body,
          f"{name}: a second run gives other bytes")


def main():
    fsa, folder, study = sys.argv[1:]
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    study = pathlib.Path(study).resolve()
    check_page(fsa, folder / "random", study,
               {"area.4.loading": "PAD1", "curve.2.strain_factor": "SOFT SILTY CLAY"})
    sweep = folder / "sweep.toml"
    sweep.write_text(f'deck = "{study.parent / "deck.dat"}"\n'
                     "limits = [2.0, 4.0]\n"
                     "[sampling]\nmethod = \"sweep\"\n"
                     "[[variable]]\nitem = \"area.5.loading\"\nvalues = [0.5, 1.5, 2.5]\n"
                     "[[variable]]\nitem = \"area.4.loading\"\nvalues = [0.5, 1.0]\n")
    check_page(fsa, folder / "sweep", sweep, {"area.5.loading": "SILO", "area.4.loading": "PAD1"})
    print(f"{len(failures)} failed" if failures else "the study pages are good")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
