"""A study on the ranks of an MPI job against the build without MPI.

Usage: check_mpi_study.py MPIEXEC FSA FSA_WITHOUT_MPI EXAMPLES WORKDIR

FSA is the build with MPI, FSA_WITHOUT_MPI the same program built without
it. Every study runs once without MPI; under `MPIEXEC -n R` for R = 1, 2, 3
(more ranks than this machine's cores, so --oversubscribe) and several
--jobs, the files must be the same byte for byte. Then the ends: a study file
error said once by rank 0 with every rank ending 2, a rank that cannot read
the study named, a rank killed in the middle of its samples, and no study
files left behind by any of them.
"""
import os
import pathlib
import resource
import shutil
import signal
import subprocess
import sys
import time
import unittest

MPIEXEC, FSA, PLAIN, EXAMPLES, WORK = sys.argv[1:6]
WORK = pathlib.Path(WORK)
EXAMPLES = pathlib.Path(EXAMPLES)

# The CI runs as root, which mpirun refuses unless told twice.
MPI_ENV = dict(os.environ, OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1")

# Layer bottoms move the sublayer grid (a whole run per sample); the footing
# moves and the silo's diameter changes (its stress afresh in every sample);
# one loading is summed from the kept influences.
GEOMETRY_STUDY = """\
deck = "deck.dat"
limits = [1.0, 3.0]
points = [1, 3, 5]
[sampling]
method = "monte-carlo"
samples = {samples}
seed = 11
[[variable]]
item = "layer.3.bottom"
distribution = "uniform"
min = 12.0
max = 21.0
[[variable]]
item = "area.2.x"
distribution = "normal"
mean = 50.0
sd = 1.0
[[variable]]
item = "area.5.xlen"
distribution = "triangular"
min = 15.0
mode = 20.0
max = 30.0
[[variable]]
item = "area.3.loading"
distribution = "uniform"
min = 1.0
max = 3.0
"""

# A last layer reaching below 387.5 ft needs more than 775 sublayers: some
# samples stop, and their reasons must reach rank 0 in their places.
STOPPING_STUDY = """\
deck = "deck.dat"
[sampling]
method = "latin-hypercube"
samples = 31
seed = 5
[[variable]]
item = "layer.4.bottom"
distribution = "uniform"
min = 22.0
max = 500.0
"""

# A time file with drains and a surcharge: each sample's t50, t90,
# settlements at the study's times and removal time travel to rank 0 with
# its settlements; a removal before the slab is on stops some samples.
TIME_FILE = """\
[loading]
construction_time = 90
[layer.1]
drainage = "free"
[layer.2]
cv = 0.08
ch = 0.16
bottom = "drained"
[layer.3]
cv = 0.45
[layer.4]
drainage = "free"
[area.3]
duration = 30
removed = 200
[drains.slab]
spacing = 5.0
pattern = "triangular"
band = [0.33, 0.013]
bottom = 18
areas = [1, 2]
"""

TIME_STUDY = """\
deck = "deck.dat"
time = "time.toml"
at_times = [30, 365]
[sampling]
method = "monte-carlo"
samples = 60
seed = 9
[[variable]]
item = "time.layer.2.ch"
distribution = "lognormal"
mean = 0.16
sd = 0.06
[[variable]]
item = "time.drains.slab.spacing"
distribution = "uniform"
min = 3.0
max = 7.0
[[variable]]
item = "time.area.3.removed"
distribution = "uniform"
min = 60.0
max = 300.0
[[variable]]
item = "area.1.loading"
distribution = "uniform"
min = 0.3
max = 0.7
"""

# Enough samples of the large deck that rank 1 is still at them when killed.
LONG_STUDY = """\
deck = "tank.dat"
[sampling]
method = "monte-carlo"
samples = 40000
seed = 3
[[variable]]
item = "layer.9.bottom"
distribution = "uniform"
min = 16.0
max = 18.0
"""


def run(command, env=None, cwd=None):
    return subprocess.run(command, capture_output=True, text=True, timeout=600, env=env, cwd=cwd)


def mpirun(ranks, arguments, cwd=None):
    return run([MPIEXEC, "--oversubscribe", "-n", str(ranks), FSA] + arguments, env=MPI_ENV,
               cwd=cwd)


def files_of(folder):
    """Every file under `folder` by its relative name, with its bytes."""
    folder = pathlib.Path(folder)
    if not folder.exists():
        return {}
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*"))
            if p.is_file()}


def fsa_lines(stderr):
    return [line for line in stderr.splitlines() if line.startswith("fsa: ")]


class StudyOnRanks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shutil.rmtree(WORK, ignore_errors=True)
        WORK.mkdir(parents=True)
        shutil.copy(EXAMPLES / "warehouse-us" / "deck.dat", WORK / "deck.dat")
        shutil.copy(EXAMPLES / "warehouse-us" / "uncertainty.toml", WORK / "soil.toml")
        shutil.copy(EXAMPLES / "tank-farm-large" / "deck.dat", WORK / "tank.dat")
        (WORK / "geometry.toml").write_text(GEOMETRY_STUDY.format(samples=120))
        (WORK / "stopping.toml").write_text(STOPPING_STUDY)
        (WORK / "two.toml").write_text(GEOMETRY_STUDY.format(samples=2))
        (WORK / "slow.toml").write_text(GEOMETRY_STUDY.format(samples=3000))
        (WORK / "long.toml").write_text(LONG_STUDY)
        (WORK / "time.toml").write_text(TIME_FILE)
        (WORK / "timed.toml").write_text(TIME_STUDY)
        (WORK / "bad.toml").write_text(GEOMETRY_STUDY.format(samples=0))

    def reference(self, study):
        folder = WORK / ("plain-" + study)
        result = run([PLAIN, "study", str(WORK / (study + ".toml")), "-o", str(folder)])
        self.assertEqual(result.returncode, 0, result.stderr)
        files = files_of(folder)
        self.assertIn(study + "-samples.csv", files)
        self.assertIn(study + "-study.json", files)
        return files

    def test_every_rank_count_and_jobs_writes_the_files_of_the_build_without_mpi(self):
        for study, runs in [("geometry", [(1, 2), (2, 1), (3, 2)]),
                            ("soil", [(1, 1), (2, 2), (3, 1)]),
                            ("stopping", [(2, 1), (3, 2)]),
                            ("two", [(3, 1)]),
                            ("timed", [(2, 1), (3, 2)])]:
            expected = self.reference(study)
            if study == "timed":
                samples = expected["timed-samples.csv"].decode()
                self.assertIn("before the permanent area 1 is fully on", samples)
                self.assertIn("removal time (days)", samples)
            if study == "stopping":
                samples = expected["stopping-samples.csv"].decode()
                self.assertIn("775", samples)
            for ranks, jobs in runs:
                with self.subTest(study=study, ranks=ranks, jobs=jobs):
                    folder = WORK / f"{study}-{ranks}-{jobs}"
                    result = mpirun(ranks, ["study", str(WORK / (study + ".toml")),
                                            "-o", str(folder), "-j", str(jobs)])
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(fsa_lines(result.stderr), [])
                    # Rank 0 alone writes and reports: each of its lines once.
                    said = [line for line in result.stderr.splitlines()
                            if line.startswith(f"study {WORK / (study + '.toml')}: ")]
                    self.assertEqual(len(said), len(set(said)), result.stderr)
                    self.assertEqual(sum(" samples of deck " in line for line in said), 1,
                                     result.stderr)
                    got = files_of(folder)
                    self.assertEqual(sorted(got), sorted(expected))
                    for name in expected:
                        self.assertEqual(got[name], expected[name], name)

    def test_a_study_started_without_a_launcher_runs_without_mpi(self):
        # MPI's own start-up as a singleton maps a file of several MB and
        # failed (exit 1, its own 16 lines, none of ours) under a file size
        # limit the study's files fit in; started on its own the program is
        # one rank and does not start MPI, so it runs as the build without.
        expected = self.reference("geometry")
        # No variable a launcher gives its ranks, whatever ran this test.
        alone = {name: value for name, value in os.environ.items()
                 if not name.startswith(("OMPI_", "PMIX_", "PMI_"))}
        limit = 4000 * 1024
        console = {}
        for name, program in [("with-mpi", FSA), ("without-mpi", PLAIN)]:
            folder = WORK / "limited"
            shutil.rmtree(folder, ignore_errors=True)
            result = subprocess.run(
                [program, "study", str(WORK / "geometry.toml"), "-o", str(folder)],
                capture_output=True, text=True, timeout=600, env=alone,
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
            self.assertEqual(result.returncode, 0, name + ": " + result.stderr)
            self.assertEqual(files_of(folder), expected, name)
            console[name] = result.stderr
        self.assertEqual(console["with-mpi"], console["without-mpi"])

    def test_no_progress_line_reaches_a_log(self):
        # The job's output goes to files, as in a batch job; mpirun still
        # gives the ranks' standard output a terminal of its own.
        folder = WORK / "logged"
        with open(WORK / "logged.out", "w") as out, open(WORK / "logged.err", "w") as err:
            status = subprocess.call(
                [MPIEXEC, "--oversubscribe", "-n", "2", FSA, "study", str(WORK / "slow.toml"),
                 "-o", str(folder), "-j", "1"], env=MPI_ENV, stdout=out, stderr=err,
                timeout=600)
        log = (WORK / "logged.err").read_text()
        self.assertEqual(status, 0, log)
        self.assertNotIn("\r", log)
        self.assertNotIn("samples 1", log)
        # The study's own lines alone: the note on its rounded layer bottom,
        # then the closing line.
        said = log.splitlines(keepends=True)
        self.assertEqual(said[-1], f"study {WORK / 'slow.toml'}: 3000 samples of deck deck.dat, "
                                   f"3000 ended normally; files in {folder}\n")
        for line in said[:-1]:
            self.assertRegex(line, r"^study .*: layer\.[0-9]+\.bottom is rounded to the nearest "
                                   r"multiple of 0\.5 (ft|m) in every sample")

    def test_a_rank_bound_to_fewer_cpus_than_its_jobs_is_told(self):
        command = ["study", str(WORK / "two.toml"), "-o", str(WORK / "bound"), "-j", "2"]
        bound = run([MPIEXEC, "--bind-to", "core", "-n", "1", FSA] + command, env=MPI_ENV)
        self.assertEqual(bound.returncode, 0, bound.stderr)
        self.assertIn("rank 0 is bound to 1 CPU but runs --jobs 2 threads; give each rank as "
                      "many (mpirun --bind-to none, or --map-by slot:PE=2)\n", bound.stderr)
        if len(os.sched_getaffinity(0)) >= 2:
            free = run([MPIEXEC, "--bind-to", "none", "-n", "1", FSA] + command, env=MPI_ENV)
            self.assertEqual(free.returncode, 0, free.stderr)
            self.assertNotIn("bound to", free.stderr)

    def test_a_study_file_error_is_said_once_and_every_rank_ends_2(self):
        alone = run([PLAIN, "study", str(WORK / "bad.toml"), "-o", str(WORK / "bad-plain")])
        self.assertEqual(alone.returncode, 2)
        result = mpirun(3, ["study", str(WORK / "bad.toml"), "-o", str(WORK / "bad-3")])
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(fsa_lines(result.stderr), fsa_lines(alone.stderr))
        self.assertEqual(len(fsa_lines(alone.stderr)), 1)
        self.assertIn("(sampling.samples)", alone.stderr)
        # mpirun names the first rank to end non-zero; every rank ends 2.
        self.assertIn("Exit code:    2", result.stdout + result.stderr)
        self.assertFalse((WORK / "bad-3").exists())

    def test_a_rank_that_cannot_read_the_study_is_named(self):
        elsewhere = WORK / "elsewhere"
        elsewhere.mkdir(exist_ok=True)
        folder = WORK / "unread"
        result = run([MPIEXEC, "--oversubscribe", "-n", "1", FSA, "study", "geometry.toml",
                      "-o", str(folder), ":", "-n", "1", "--wdir", str(elsewhere), FSA, "study",
                      "geometry.toml", "-o", str(folder)], env=MPI_ENV, cwd=WORK)
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(fsa_lines(result.stderr),
                         ["fsa: rank 1: cannot open geometry.toml: No such file or directory"])
        self.assertFalse(folder.exists())

    def test_a_rank_that_read_other_files_of_the_same_names_ends_the_job_before_sampling(self):
        # Rank 1 starts in another folder holding a study file or a deck of
        # the same name but other bytes: a study of one variable instead of
        # four, a deck with one layer deeper, a study of another sample count.
        other_deck = (WORK / "deck.dat").read_text().replace("10.0", "10.5", 1)
        self.assertNotEqual(other_deck, (WORK / "deck.dat").read_text())
        one_variable = GEOMETRY_STUDY.format(samples=120).split("[[variable]]")
        cases = [
            ("study", "[[variable]]".join(one_variable[:2]), None, "geometry.toml"),
            ("deck", None, other_deck, "deck.dat"),
            ("count", GEOMETRY_STUDY.format(samples=121), None, "geometry.toml"),
        ]
        for name, study, deck, differs in cases:
            with self.subTest(name):
                elsewhere = WORK / ("other-" + name)
                shutil.rmtree(elsewhere, ignore_errors=True)
                elsewhere.mkdir()
                (elsewhere / "geometry.toml").write_text(
                    study if study is not None else GEOMETRY_STUDY.format(samples=120))
                (elsewhere / "deck.dat").write_text(
                    deck if deck is not None else (WORK / "deck.dat").read_text())
                folder = WORK / ("differs-" + name)
                result = run([MPIEXEC, "--oversubscribe", "-n", "1", FSA, "study", "geometry.toml",
                              "-o", str(folder), ":", "-n", "1", "--wdir", str(elsewhere), FSA,
                              "study", "geometry.toml", "-o", str(folder)], env=MPI_ENV, cwd=WORK)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn("Exit code:    2", result.stdout + result.stderr)
                self.assertEqual(fsa_lines(result.stderr),
                                 [f"fsa: rank 1 read a different {differs} than rank 0; "
                                  "nothing was run"])
                self.assertNotIn("MPI_ERR", result.stdout + result.stderr)
                self.assertFalse(folder.exists())

    def test_a_rank_killed_in_its_samples_ends_the_job_and_leaves_no_study_files(self):
        folder = WORK / "killed"
        # An earlier run's files are there; none may stay to look like the
        # results of this one.
        folder.mkdir(exist_ok=True)
        for name in ["long-samples.csv", "long-study.json", "long-study-summary.csv",
                     "long-histogram-1.svg", "long-tornado.png"]:
            (folder / name).write_text("an earlier run\n")
        job = subprocess.Popen([MPIEXEC, "--oversubscribe", "-n", "2", FSA, "study",
                                str(WORK / "long.toml"), "-o", str(folder), "-j", "1"],
                               env=MPI_ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
        rank1 = None
        deadline = time.monotonic() + 60
        while rank1 is None and time.monotonic() < deadline and job.poll() is None:
            time.sleep(0.2)
            for process in pathlib.Path("/proc").iterdir():
                try:
                    environ = (process / "environ").read_bytes().split(b"\0")
                    cmdline = (process / "cmdline").read_bytes()
                except (OSError, ValueError):
                    continue
                if b"long.toml" in cmdline and b"OMPI_COMM_WORLD_RANK=1" in environ:
                    rank1 = int(process.name)
        self.assertIsNotNone(rank1, "rank 1 was not seen running")
        # Past the base run and into its samples: the samples' block is
        # where the study spends nearly all of its time.
        time.sleep(3)
        self.assertIsNone(job.poll(), "the study ended before rank 1 was killed")
        os.kill(rank1, signal.SIGKILL)
        stdout, stderr = job.communicate(timeout=120)
        self.assertNotEqual(job.returncode, 0)
        self.assertIn("signal 9", stdout + stderr)
        self.assertEqual(files_of(folder), {})


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
