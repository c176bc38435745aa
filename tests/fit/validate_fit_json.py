"""Validates fit documents against the JSON Schema (draft 2020-12).

Usage: validate_fit_json.py SCHEMA DOCUMENT...

Checks that the schema is itself valid, that every document validates, and
that copies of the first document, each with a fault the schema must catch,
do not. Prints what is wrong and exits 1 when anything is.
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

    yield changed("a member missing", lambda d: d.pop("parameters"))
    yield changed("an unknown member", lambda d: d.update(extra=1))
    yield changed("another format", lambda d: d["format"].update(name="fsa-study"))
    yield changed("a parameter without identifiable",
                  lambda d: d["parameters"][0].pop("identifiable"))
    yield changed("a negative standard error",
                  lambda d: d["parameters"][0].update(standardError=-1.0))
    yield changed("a correlation beyond one", lambda d: d["correlation"][0].__setitem__(0, 1.5))
    yield changed("a fractional point number", lambda d: d["points"][0].update(point=1.5))
    yield changed("Asaoka without its flags", lambda d: d["points"][0]["asaoka"].pop("noLimit"))


def main(arguments):
    schema = json.loads(pathlib.Path(arguments[0]).read_text())
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    wrong = 0
    documents = [json.loads(pathlib.Path(name).read_text()) for name in arguments[1:]]
    for name, document in zip(arguments[1:], documents):
        for error in validator.iter_errors(document):
            print(f"{name}: {error.json_path}: {error.message}")
            wrong += 1
    for what, faulty in faults(documents[0]):
        if validator.is_valid(faulty):
            print(f"the schema lets through {what}")
            wrong += 1
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
