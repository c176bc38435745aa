"""Checks the HTML reports of the example decks as a reader and a printer see them.

Usage: check_html_pages.py FSA OUTDIR DECK[:TIME.toml[:PROJECT.toml]]...

For each deck: runs FSA DECK --html --json (and --time, --project), then checks that
the page parses as HTML5 (html5lib, strict) and that tidy finds no error;
prints it to PDF with headless Chromium at its default paper and checks
that the summary on the first page holds the JSON's numbers at the printed
precision, that every section and every figure starts a page of its own
and that the number of pages is what they imply; takes a screenshot; runs
the deck again and compares the page byte for byte. Then runs a deck whose
title and identifiers hold markup, and a project file whose title block
and structure names do, and checks that they show as text.
"""
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import html5lib

SECTIONS = ["1. Summary", "2. Problem", "3. Results", "4. Figures", "5. Curve warnings",
            "6. Angular distortion between neighbouring points"]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


def chromium(*arguments):
    with tempfile.TemporaryDirectory() as profile:
        return run(["chromium", "--headless", "--no-sandbox", "--no-pdf-header-footer",
                    "--disable-gpu", f"--user-data-dir={profile}", *arguments])


def pdf_pages(pdf):
    """The text of each page of the PDF."""
    text = run(["pdftotext", "-layout", str(pdf), "-"]).stdout
    pages = text.split("\f")
    return pages[:-1] if pages and not pages[-1].strip() else pages


def first_line(page):
    return next((line.strip() for line in page.splitlines() if line.strip()), "")


def one_in(beta):
    return f"1/{round(1.0 / beta):.0f}"


def check_page(fsa, folder, deck, time_file, project_file=None):
    stem = deck.stem
    work = folder / deck.parent.name
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    shutil.copy(deck, work / deck.name)
    options = ["--time", str(time_file)] if time_file else []
    options += ["--project", str(project_file)] if project_file else []
    result = run([fsa, deck.name, "-q", "-o", "out", "--html", "html", "--json", "json", *options],
                 cwd=work)
    check(result.returncode == 0, f"{stem}: fsa ended with {result.returncode}: {result.stderr}")
    page = work / "html" / f"{stem}.html"
    document = json.loads((work / "json" / f"{stem}.json").read_text())
    body = page.read_bytes()
    check(len(body) < 4 * 1024 * 1024, f"{stem}: page of {len(body)} bytes, over 4 MB")

    try:
        html5lib.HTMLParser(strict=True).parse(body)
    except Exception as error:  # html5lib raises ParseError with the position
        check(False, f"{stem}: not valid HTML5: {error}")
    tidy = run(["tidy", "-e", "-q", str(page)])
    check(tidy.returncode < 2, f"{stem}: tidy found errors: {tidy.stderr[:500]}")
    check(b"<?xml" not in body, f"{stem}: an XML declaration inside the page")
    ids = re.findall(rb' id="([^"]+)"', body)
    check(len(ids) == len(set(ids)), f"{stem}: an id used twice")

    pdf = work / f"{stem}.pdf"
    printed = chromium(f"--print-to-pdf={pdf}", page.as_uri())
    check(pdf.exists(), f"{stem}: chromium printed nothing: {printed.stderr[-500:]}")
    pages = pdf_pages(pdf)

    # The summary's numbers, as the JSON holds them, at the printed precision.
    summary = document["summary"]
    unit = document["units"]["settlement"]
    first = re.sub(r"\s+", " ", pages[0])
    for key in ("largestSettlement", "smallestSettlement"):
        entry = summary[key]
        expected = f"point {entry['pointNo']} {entry['totalSettlement']:.3f} {unit}"
        check(expected in first, f"{stem}: summary lacks '{expected}' ({key})")
    pair = summary["largestDifferential"]
    expected = (f"points {pair['firstPointNo']} and {pair['secondPointNo']} "
                f"{abs(pair['differential']):.3f} {unit}")
    check(expected in first, f"{stem}: summary lacks '{expected}'")
    pair = summary["largestBeta"]
    expected = (f"points {pair['firstPointNo']} and {pair['secondPointNo']} "
                f"{one_in(pair['beta'])} ({pair['category']})")
    check(expected in first, f"{stem}: summary lacks '{expected}'")
    warnings = summary["belowCurveWarnings"] + summary["aboveCurveWarnings"]
    check(f"{summary['belowCurveWarnings']} below, {summary['aboveCurveWarnings']} above the "
          f"curve {warnings}" in first, f"{stem}: summary lacks the count of curve warnings")
    if time_file:
        largest = document["time"]["headline"]["largest"]
        if largest:
            expected = f"Largest settlement at point {largest['pointNo']} ("
        else:
            expected = "No point settles"
        check(expected in first,
              f"{stem}: summary lacks the headline of the settlement with time ('{expected}')")

    # Each section starts a page (the summary shares the first with the
    # title); each figure starts a page; nothing else adds a page but the
    # length of the tables, so the count is the sum over the sections.
    starts = {}
    for number, text in enumerate(pages):
        for section in SECTIONS:
            if section in first_line(text) or (section == SECTIONS[0] and section in text):
                starts.setdefault(section, number)
    for section in SECTIONS[1:]:
        check(section in starts, f"{stem}: section '{section}' does not start a page")
    figures = [n for n, text in enumerate(pages) if re.search(r"^\s*Figure \d+\.", text, re.M)]
    expected_figures = len(document["points"]) + 1 + (1 if time_file else 0)
    check(len(figures) == expected_figures and len(set(figures)) == len(figures),
          f"{stem}: {len(figures)} figure pages, expected {expected_figures}")
    if all(section in starts for section in SECTIONS):
        figure_pages = starts[SECTIONS[4]] - starts[SECTIONS[3]]
        check(figure_pages == expected_figures,
              f"{stem}: the figures take {figure_pages} pages, expected {expected_figures}")
        check(starts[SECTIONS[0]] == 0, f"{stem}: the summary is not on the first page")
        check(len(pages) == starts[SECTIONS[5]] + 1,
              f"{stem}: {len(pages)} pages, the last section starts on page "
              f"{starts[SECTIONS[5]] + 1} and fits on it")

    shot = work / f"{stem}.png"
    chromium(f"--screenshot={shot}", "--window-size=1280,2000", page.as_uri())
    check(shot.exists() and shot.stat().st_size > 10000, f"{stem}: no screenshot")

    again = run([fsa, deck.name, "-q", "-o", "out", "--html", "again", *options], cwd=work)
    check(again.returncode == 0 and (work / "again" / f"{stem}.html").read_bytes() == body,
          f"{stem}: a second run gives other bytes")


def check_escaping(fsa, folder, deck):
    work = folder / "escaping"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    lines = deck.read_text().splitlines(keepends=True)
    title = "<script>alert('x')</script> & \"Q\" <b>"
    lines[0] = title + "\n"
    identifier = lines.index("SLAB\n")
    lines[identifier] = "<&\">\n"
    text = "".join(lines)
    (work / "marked.dat").write_text(text)
    result = run([fsa, "marked.dat", "-q", "-o", "out", "--html", "html"], cwd=work)
    check(result.returncode == 0, f"escaping: fsa ended with {result.returncode}: {result.stderr}")
    body = (work / "html" / "marked.html").read_bytes()
    html5lib.HTMLParser(strict=True).parse(body)
    tree = html5lib.parse(body, namespaceHTMLElements=False)
    check(tree.find(".//script") is None and tree.find(".//b") is None,
          "escaping: the deck's markup became elements")
    heading = tree.find(".//h1")
    check(heading is not None and heading.text == title.strip(), "escaping: the title is not shown as text")
    cells = [cell.text for cell in tree.iter("td")]
    check("<&\">" in cells, "escaping: the area identifier is not shown as text")

    # The project file's title block and structure names, as text.
    name = "<script>alert('p')</script> & <i>Co</i>"
    (work / "project.toml").write_text(
        '[project]\nname = "' + name.replace('"', '\\"') + '"\nnotes = "a\\n<hr>b"\n'
        '[[structure]]\nname = "<em>S</em>"\npoints = [1, 2]\n')
    result = run([fsa, "marked.dat", "-q", "-o", "out", "--html", "project", "--project",
                  "project.toml"], cwd=work)
    check(result.returncode == 0, f"escaping: fsa ended with {result.returncode}: {result.stderr}")
    body = (work / "project" / "marked.html").read_bytes()
    html5lib.HTMLParser(strict=True).parse(body)
    tidy = run(["tidy", "-e", "-q", str(work / "project" / "marked.html")])
    check(tidy.returncode < 2, f"escaping: tidy found errors in the title block: {tidy.stderr[:500]}")
    tree = html5lib.parse(body, namespaceHTMLElements=False)
    check(all(tree.find(f".//{tag}") is None for tag in ("script", "i", "hr", "em")),
          "escaping: the project file's markup became elements")
    cells = [cell.text for cell in tree.iter("td")]
    check(name in cells and "a\n<hr>b" in cells,
          "escaping: the title block does not show its text as written")


def main():
    fsa, folder, *decks = sys.argv[1:]
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for argument in decks:
        # DECK, DECK:TIME or DECK:TIME:PROJECT (an empty TIME for none).
        deck, time_file, project_file = (argument.split(":") + ["", ""])[:3]
        check_page(fsa, folder, pathlib.Path(deck), time_file or None, project_file or None)
    check_escaping(fsa, folder, pathlib.Path(decks[0].partition(":")[0]))
    print(f"{len(failures)} failed" if failures else "all pages good")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
