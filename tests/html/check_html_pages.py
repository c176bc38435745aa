"""Checks the HTML reports of the example decks as a reader and a printer see them.

Usage: check_html_pages.py FSA OUTDIR DECK[:TIME.toml[:PROJECT.toml]][@PAGES]...

For each deck: runs FSA DECK --html --json (and --time, --project), then checks that
the page parses as HTML5 (html5lib, strict) and that tidy finds no error;
prints it to PDF with headless Chromium at its default paper (Letter here)
and on A4 (a copy of the page with an A4 page size), and in each print
checks that the summary and the plan are on the first page, the summary
holding the JSON's numbers at the printed precision; that every section
heading is printed once and not alone at the foot of a page; that every
figure's caption is printed once, whole on one page, with every word of its
picture on that page (no picture cut or parted from its caption); that no
word lies outside the printable area or over another word; and that the
print takes at most PAGES pages. Takes a screenshot; runs the deck again
and compares the page byte for byte. Then runs a deck whose title and
identifiers hold markup, and a project file whose title block and structure
names do, and checks that they show as text.
"""
import json
import pathlib
import re
import shutil
import sys

import html
import html5lib

from page_checks import check, chromium, failures, run

SECTIONS = ["1. Summary", "2. Problem", "3. Results", "4. Figures", "5. Curve warnings",
            "6. Angular distortion between neighbouring points"]
MARGIN = 12 * 72 / 25.4  # the page's print margin, in points
SLACK = 1.0  # points: glyph boxes may reach a little past their line

def pdf_pages(pdf):
    """The words of each page of the PDF, each (text, xMin, yMin, xMax, yMax),
    and the page's size."""
    text = run(["pdftotext", "-bbox", str(pdf), "-"]).stdout
    pages = []
    for page in re.finditer(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', text, re.S):
        words = [(html.unescape(m.group(5)), *map(float, m.group(1, 2, 3, 4)))
                 for m in re.finditer(r'<word xMin="([\d.-]+)" yMin="([\d.-]+)" '
                                      r'xMax="([\d.-]+)" yMax="([\d.-]+)">(.*?)</word>',
                                      page.group(3))]
        pages.append((float(page.group(1)), float(page.group(2)), words))
    return pages


def page_lines(words):
    """The page's words as lines of text, top to bottom."""
    lines = {}
    for word in words:
        lines.setdefault(round(word[4]), []).append(word)
    return [" ".join(w[0] for w in sorted(line, key=lambda w: w[1]))
            for _, line in sorted(lines.items())]


def normal(text):
    return re.sub(r"\s+", " ", text).strip()


def one_in(beta):
    return f"1/{round(1.0 / beta):.0f}"


def check_page(fsa, folder, deck, time_file, project_file, limit):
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

    tree = html5lib.parse(body, namespaceHTMLElements=False)
    for paper in ("Letter", "A4"):
        check_print(work, stem, page, document, tree, paper, limit, time_file)

    shot = work / f"{stem}.png"
    chromium(f"--screenshot={shot}", "--window-size=1280,2000", page.as_uri())
    check(shot.exists() and shot.stat().st_size > 10000, f"{stem}: no screenshot")

    again = run([fsa, deck.name, "-q", "-o", "out", "--html", "again", *options], cwd=work)
    check(again.returncode == 0 and (work / "again" / f"{stem}.html").read_bytes() == body,
          f"{stem}: a second run gives other bytes")


def caption_starts(pages):
    """Where each "Figure N." begins: N. to (page, x, y) of its first word."""
    starts = {}
    for number, (_, _, words) in enumerate(pages):
        for word in words:
            if word[0] != "Figure":
                continue
            after = [w for w in words
                     if abs(w[4] - word[4]) < 1 and 0 <= w[1] - word[3] < 6]
            if after and re.fullmatch(r"\d+\.", after[0][0]):
                starts.setdefault(after[0][0], []).append((number, word[1], word[2]))
    return starts


def figure_texts(tree):
    """Each figure of the page: its id, its caption and the words of its picture."""
    figures = []
    for figure in tree.iter("figure"):
        caption = figure.find("figcaption")
        words = set()
        for element in figure.iter("{http://www.w3.org/2000/svg}text"):
            words.update("".join(element.itertext()).split())
        figures.append((figure.get("id"), normal("".join(caption.itertext())), words))
    return figures


def check_print(work, stem, page, document, tree, paper, limit, time_file):
    name = f"{stem} ({paper})"
    source = page
    if paper == "A4":
        source = work / "html" / f"{stem}-a4.html"
        source.write_bytes(page.read_bytes().replace(
            b"</head>", b"<style>@page { size: A4 }</style></head>", 1))
    pdf = work / f"{stem}-{paper}.pdf"
    printed = chromium(f"--print-to-pdf={pdf}", source.as_uri())
    check(pdf.exists(), f"{name}: chromium printed nothing: {printed.stderr[-500:]}")
    if not pdf.exists():
        return
    pages = pdf_pages(pdf)
    if limit:
        check(len(pages) <= limit, f"{name}: {len(pages)} pages, more than {limit}")
    lines = [page_lines(words) for _, _, words in pages]
    texts = [normal(" ".join(page)) for page in lines]

    # The summary's numbers, as the JSON holds them, at the printed precision.
    summary = document["summary"]
    unit = document["units"]["settlement"]
    decimals = 1 if unit == "mm" else 2
    first = texts[0]
    for key in ("largestSettlement", "smallestSettlement"):
        entry = summary[key]
        expected = f"point {entry['pointNo']} {entry['totalSettlement']:.{decimals}f} {unit}"
        check(expected in first, f"{name}: summary lacks '{expected}' ({key})")
    pair = summary["largestDifferential"]
    expected = (f"points {pair['firstPointNo']} and {pair['secondPointNo']} "
                f"{abs(pair['differential']):.{decimals}f} {unit}")
    check(expected in first, f"{name}: summary lacks '{expected}'")
    pair = summary["largestBeta"]
    expected = (f"points {pair['firstPointNo']} and {pair['secondPointNo']} "
                f"{one_in(pair['beta'])} ({pair['category']})")
    check(expected in first, f"{name}: summary lacks '{expected}'")
    warnings = summary["belowCurveWarnings"] + summary["aboveCurveWarnings"]
    check(f"{summary['belowCurveWarnings']} below, {summary['aboveCurveWarnings']} above the "
          f"curve {warnings}" in first, f"{name}: summary lacks the count of curve warnings")
    if time_file:
        largest = document["time"]["headline"]["largest"]
        if largest:
            expected = f"Largest settlement at point {largest['pointNo']} ("
        else:
            expected = "No point settles"
        check(expected in first,
              f"{name}: summary lacks the headline of the settlement with time ('{expected}')")

    # Each section heading once, never the last line of its page.
    for section in SECTIONS:
        where = [n for n, page in enumerate(lines) for line in page if line == section]
        check(len(where) == 1, f"{name}: heading '{section}' printed {len(where)} times")
        if len(where) == 1:
            check(lines[where[0]][-1] != section,
                  f"{name}: heading '{section}' alone at the foot of page {where[0] + 1}")
    check(any(line == SECTIONS[0] for line in lines[0]), f"{name}: the summary is not on page 1")

    # Each figure: its caption once and whole on one page, its picture
    # there too, whole; the plan on the first page.
    figures = figure_texts(tree)
    expected_figures = len(document["points"]) + 1 + (1 if time_file else 0)
    check(len(figures) == expected_figures,
          f"{name}: {len(figures)} figures, expected {expected_figures}")
    starts = caption_starts(pages)
    for number, (ident, caption, words) in enumerate(figures, start=1):
        label = f"Figure {number}"
        where = starts.get(f"{number}.", [])
        check(len(where) == 1, f"{name}: '{label}.' printed {len(where)} times")
        if len(where) != 1:
            continue
        at, x0, y0 = where[0]
        # The caption's column: from its first word to the next caption
        # that starts on the same line, or the page's edge.
        right = min([x for n, x, y in sum(starts.values(), [])
                     if n == at and x > x0 + 1 and abs(y - y0) < 1] + [pages[at][0]])
        column = [w for w in pages[at][2] if w[1] >= x0 - 1 and w[3] <= right and w[2] >= y0 - 1]
        check(caption in normal(" ".join(page_lines(column))),
              f"{name}: the caption of {label} is not whole on page {at + 1}")
        printed_words = {word[0] for word in pages[at][2]}
        missing = sorted(words - printed_words)
        check(not missing, f"{name}: words of the picture of {label} are not on its "
                           f"caption's page {at + 1}: {missing[:8]}")
        if number == 1:
            check(at == 0, f"{name}: the plan is on page {at + 1}, not the first")

    # Nothing outside the printable area, no word over another.
    for number, (width, height, words) in enumerate(pages, start=1):
        for text, x0, y0, x1, y1 in words:
            inside = (x0 >= MARGIN - SLACK and x1 <= width - MARGIN + SLACK and
                      y0 >= MARGIN - 3 * SLACK and y1 <= height - MARGIN + 3 * SLACK)
            check(inside, f"{name}: '{text}' on page {number} reaches out of the printable "
                          f"area ({x0:.0f}, {y0:.0f}, {x1:.0f}, {y1:.0f})")
        ordered = sorted(words, key=lambda w: w[1])
        for a, first_word in enumerate(ordered):
            for second in ordered[a + 1:]:
                if second[1] >= first_word[3]:
                    break
                across = min(first_word[3], second[3]) - max(first_word[1], second[1])
                down = min(first_word[4], second[4]) - max(first_word[2], second[2])
                smaller = min(first_word[4] - first_word[2], second[4] - second[2])
                if across > 1.0 and down > 0.5 * smaller:
                    check(False, f"{name}: '{first_word[0]}' and '{second[0]}' overlap on "
                                 f"page {number}")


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
        limit = None
        if re.search(r"@\d+$", argument):
            argument, _, pages = argument.rpartition("@")
            limit = int(pages)
        # DECK, DECK:TIME or DECK:TIME:PROJECT (an empty TIME for none).
        deck, time_file, project_file = (argument.split(":") + ["", ""])[:3]
        check_page(fsa, folder, pathlib.Path(deck), time_file or None, project_file or None,
                   limit)
    check_escaping(fsa, folder, pathlib.Path(decks[0].partition(":")[0].partition("@")[0]))
    print(f"{len(failures)} failed" if failures else "all pages good")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
