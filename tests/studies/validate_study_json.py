"""Validates study documents against the JSON Schema (draft 2020-12).

Usage: validate_study_json.py SCHEMA DOCUMENT...

Checks that the schema is itself valid, that every document validates, and
that copies of a document with statistics, each with a fault the schema must
catch, do not. Prints what is wrong and exits 1 when anything is.
"""
import copy
import json
import pathlib
import sys

import jsonschema


def faults(document):
    """Copies of a valid document, each with one fault, and what it is."""
    def changed(what, change):
        faulty = copy.deepcopy(document)
        change(faulty)
        return what, faulty

    yield changed("a member missing", lambda d: d.pop("correlations"))
    yield changed("an unknown member", lambda d: d.update(extra=1))
    yield changed("another format", lambda d: d["format"].update(name="fsa-results"))
    yield changed("an unknown method", lambda d: d.update(method="grid"))
    yield changed("a negative sample count", lambda d: d["samples"].update(refused=-1))
    yield changed("a null mean", lambda d: d["points"][0].update(mean=None))
    yield changed("a name that is not a non-finite number",
                  lambda d: d["points"][0].update(p95="nan"))
    yield changed("a share above one", lambda d: d["points"][0]["exceedance"].append(1.5))
    yield changed("a pair without its undefined share",
                  lambda d: d["pairs"][0]["shares"].pop("undefined"))
    yield changed("an unknown category",
                  lambda d: d["pairs"][0]["shares"].update(severe=0.0))
    yield changed("a correlation beyond one",
                  lambda d: d["correlations"][0]["spearman"].__setitem__(0, 1.25))
    yield changed("a fractional position", lambda d: d["chosenPoints"][0].update(position=1.5))
    yield changed("a variable with values and a distribution",
                  lambda d: d["variables"][0].update(values=[1.0], distribution="normal"))
    yield changed("a variable with neither values nor a distribution",
                  lambda d: d["variables"][0].pop("values", None)
                  or d["variables"][0].pop("distribution", None))
    yield changed("an item that is not a deck item",
                  lambda d: d["variables"][0].update(item="area.one.loading"))
    yield changed("an unknown unit", lambda d: d["variables"][0].update(unit="psi"))
    yield changed("another rounding step", lambda d: d["variables"][0].update(roundedTo=0.25))
    yield changed("a sweep variable with a stray member",
                  lambda d: d["variables"][0].update(values=[1.0], mean=1.0)
                  if "values" in d["variables"][0] else d["variables"][0].update(median=1.0))
    if "time" in document:
        yield changed("an unknown time quantity",
                      lambda d: d["time"]["quantities"].append({"name": "t95"}))
        yield changed("a settlement at no time",
                      lambda d: d["time"]["quantities"].append({"name": "settlementAt"}))
        yield changed("a t90 at a time",
                      lambda d: d["time"]["quantities"][1].update(at=30))
        yield changed("a time statistic without its count",
                      lambda d: d["time"]["points"][0].pop("count"))
        yield changed("another time unit", lambda d: d["time"].update(unit="hours"))


def main():
    schema_file, *documents = sys.argv[1:]
    schema = json.loads(pathlib.Path(schema_file).read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    failed = not documents
    for path in map(pathlib.Path, documents):
        document = json.loads(path.read_text(encoding="utf-8"))
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        for error in errors[:5]:
            print(f"{path.name}: {'/'.join(map(str, error.path))}: {error.message}")
        failed |= bool(errors)
        if document["points"] and document["pairs"] and document["chosenPoints"]:
            for what, faulty in faults(document):
                if validator.is_valid(faulty):
                    print(f"{path.name}: the schema accepts {what}")
                    failed = True
    print(f"{len(documents)} documents checked")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
