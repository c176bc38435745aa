"""Each study and fit of this folder given to the Python module: the message
of the refusal it raises, as fsa study and fsa fit give it on the console."""
import glob
import os

import fsa

for path in sorted(glob.glob("*.toml")):
    kind = path.split("-")[0]
    try:
        getattr(fsa, kind)(path)
        print(path, "ran")
    except fsa.DeckError as error:
        print(path, type(error).__name__, error)
