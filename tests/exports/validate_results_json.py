"""Validates results documents against the JSON Schema (draft 2020-12).

Usage: validate_results_json.py WRITER SCHEMA OUTDIR DECK [TIME.toml]...

Runs WRITER OUTDIR DECK... (write_results_json), then checks that the
schema is itself valid, that every document written validates, and that
documents with a fault the schema must catch do not.
"""
import copy
import json
import pathlib
import subprocess
import sys

import jsonschema


def named_structures(document):
    """The structures a project file named, if any."""
    return document["project"]["structures"]


def faults(document):
    """Copies of a valid document, each with one fault, and what it is."""
    def changed(what, change):
        faulty = copy.deepcopy(document)
        change(faulty)
        return what, faulty

    yield changed("a member missing", lambda d: d.pop("settlement"))
    yield changed("an unknown member", lambda d: d.update(extra=1))
    yield changed("a null settlement",
                  lambda d: d["settlement"][0].update(totalSettlement=None))
    yield changed("a name that is not a non-finite number",
                  lambda d: d["settlement"][0].update(totalSettlement="nan"))
    yield changed("an unknown category",
                  lambda d: d["angularDistortion"]["pairs"][0].update(category="severe"))
    yield changed("a fractional position", lambda d: d["points"][0].update(position=1.5))
    yield changed("a pair without its neighbour flag",
                  lambda d: d["angularDistortion"]["pairs"][0].pop("neighbours"))
    yield changed("an unknown member of a pair",
                  lambda d: d["angularDistortion"]["pairs"][0].update(extra=1))
    yield changed("a summary without its count of undefined pairs",
                  lambda d: d["summary"].pop("undefinedPairs"))
    yield changed("a summary pair without its point numbers",
                  lambda d: d["summary"]["largestDifferential"].pop("firstPointNo"))
    yield changed("an unknown curve end", lambda d: d["curveWarnings"].append(
        {"side": "beside", "point": 1, "sublayer": 1, "curve": 1}))
    if "project" in document:
        yield changed("a project without its title block fields",
                      lambda d: d["project"].pop("fields"))
        yield changed("an unknown limit check",
                      lambda d: d["project"]["points"][0].update(total="over"))
        yield changed("a pair with a structure that is no name",
                      lambda d: d["angularDistortion"]["pairs"][0].update(structure=1))
        if named_structures(document):
            yield changed("a structure without its points",
                          lambda d: d["project"]["structures"][0].pop("points"))
            yield changed("a structure summary without its counts",
                          lambda d: d["project"]["structures"][0]["summary"].pop(
                              "neighbourPairs"))
    if "time" in document:
        yield changed("a consolidating layer without its drainage path",
                      lambda d: next(layer for layer in d["time"]["layers"]
                                     if layer["drainage"] == "consolidating").pop("drainagePath"))
        yield changed("a free-draining layer with a cv",
                      lambda d: next(layer for layer in d["time"]["layers"]
                                     if layer["drainage"] == "free").update(cv=1.0))
        yield changed("a settlement that is null",
                      lambda d: d["time"]["points"][0]["settlement"].__setitem__(0, None))
        yield changed("a point without its t90", lambda d: d["time"]["points"][0].pop("t90"))
        yield changed("a point without its final primary settlement",
                      lambda d: d["time"]["points"][0].pop("finalPrimary"))
        yield changed("a stage entry that names no table",
                      lambda d: d["time"]["stages"][0]["entries"].append("area 1"))
        if "drains" in document["time"]:
            yield changed("a drain installation without its unit cell",
                          lambda d: d["time"]["drains"][0].pop("unitCell"))
            yield changed("a drain pattern that is no grid",
                          lambda d: d["time"]["drains"][0].update(pattern="hexagonal"))
        yield changed("a free-draining layer that creeps",
                      lambda d: next(layer for layer in d["time"]["layers"]
                                     if layer["drainage"] == "free").update(creepStart=10.0))
        yield changed("a headline without its slowest point",
                      lambda d: d["time"]["headline"].pop("slowest"))
        if document["time"]["removal"] is None:
            yield changed("a point with removal facts but no removal",
                          lambda d: d["time"]["points"][0].update(atRemoval=1.0))
        else:
            yield changed("a removal without a point's residual settlement",
                          lambda d: d["time"]["points"][0].pop("residualAfterRemoval"))


def main():
    writer, schema_file, folder, *decks = sys.argv[1:]
    folder = pathlib.Path(folder)
    for old in folder.glob("*.json"):
        old.unlink()
    subprocess.run([writer, str(folder), *decks], check=True)

    schema = json.loads(pathlib.Path(schema_file).read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    documents = sorted(folder.glob("*.json"))
    expected = len(decks) + 1  # one a deck or time file, and non-finite.json
    failed = len(documents) != expected
    if failed:
        print(f"expected {expected} documents, found {len(documents)}")
    for path in documents:
        document = json.loads(path.read_text(encoding="utf-8"))
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        for error in errors[:5]:
            print(f"{path.name}: {'/'.join(map(str, error.path))}: {error.message}")
        failed |= bool(errors)
        if document["counts"]["points"] >= 2:
            for what, faulty in faults(document):
                if validator.is_valid(faulty):
                    print(f"{path.name}: the schema accepts {what}")
                    failed = True
    print(f"{len(documents)} documents checked")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
