#!/usr/bin/env python3
"""Does the Python module free the interpreter while the engine works?

Runs one full-capacity deck (150 points, 150 load entries, 775 sublayers)
with run(jobs=1), first once on one thread, then twice at the same time on
two Python threads, and prints the two wall times and their ratio. With the
interpreter held during the run the two threads would take twice as long as
one; freed, they take about as long as one on a machine with two free cores.
This is a measurement to read, not a timed test: nothing fails on the ratio.

Usage (from the source folder, after a release build):
    PYTHONPATH=build/release/src/python /usr/bin/python3 bench/python-threads.py [DECK] [--repeat N]
"""

import argparse
import pathlib
import threading
import time

import fsa

HERE = pathlib.Path(__file__).resolve().parent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("deck", nargs="?", default=str(HERE / "decks" / "mixed.dat"))
    parser.add_argument("--repeat", type=int, default=3, help="runs per thread (default 3)")
    options = parser.parse_args()
    problem = fsa.read_deck(options.deck)
    reference = problem.run(jobs=1).total

    def runs(totals):
        for _ in range(options.repeat):
            totals.append(problem.run(jobs=1).total)

    start = time.perf_counter()
    alone = []
    runs(alone)
    one = time.perf_counter() - start

    outputs = [[], []]
    threads = [threading.Thread(target=runs, args=(out,)) for out in outputs]
    start = time.perf_counter()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    two = time.perf_counter() - start

    same = all(t.tobytes() == reference.tobytes() for out in [alone] + outputs for t in out)
    print(f"deck {options.deck}: {options.repeat} run(jobs=1) per thread")
    print(f"  one thread:  {one:.3f} s")
    print(f"  two threads: {two:.3f} s (twice the work)")
    print(f"  ratio two/one: {two / one:.2f} (2.00 with the interpreter held throughout)")
    print(f"  every run gave the same totals: {same}")


if __name__ == "__main__":
    main()
