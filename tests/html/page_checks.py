"""What the checks of printed pages share: the list of failures, a check
that records one, a command run with its output kept, and headless
Chromium with a profile of its own."""
import subprocess
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **kwargs)


def chromium(*arguments):
    with tempfile.TemporaryDirectory() as profile:
        return run(["chromium", "--headless", "--no-sandbox", "--no-pdf-header-footer",
                    "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", f"--user-data-dir={profile}", *arguments])
