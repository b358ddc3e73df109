#!/usr/bin/env python3
"""CI's phases, run again and again with every core kept busy.

Each run is one `bash .ci/run` (the default, sanitize and coverage
workflows, the cross builds and tests, the mutation check) beside
stress-ng, which keeps every core busy; its log, its JUnit files and the
runs that its tests ran again are kept in a folder of its own. At the end,
each test that failed is named with the runs it failed in. A test that
fails once under load is a fault to find.

    tests/ci/load_check.py [--runs N] [--workers N] [--results DIR]

It exits 1 where any run failed, 2 where it cannot run at all.
"""

import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import time
from collections import Counter
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import junit  # noqa: E402

SOURCE = Path(__file__).resolve().parents[2]
# The JUnit files of CI's CTest runs: each is written anew by its run, and
# removed before the next, so that a run that wrote none is not read from
# the one before.
JUNIT_FILES = "build*/junit-*.xml"


def stress_command(workers):
    """stress-ng keeping workers cores busy, until it is stopped."""
    return ["stress-ng", "--quiet", "--cpu", str(workers), "--cpu-method", "all"]


def verdict(status, failed_tests, retries):
    """What one run comes to: passed, or a line that says how it failed.

    A run passes only where CI passed, no test failed and no run was run
    again: a retry hides what failed once.
    """
    problems = []
    if status != 0:
        problems.append(f"CI ended with status {status}")
    if failed_tests:
        problems.append("failed: " + ", ".join(failed_tests))
    if retries:
        problems.append(f"{len(retries)} runs run again: " + "; ".join(retries))
    if status != 0 and not failed_tests:
        problems.append("no test failed in its JUnit files: see its log")
    return "passed" if not problems else "; ".join(problems)


def summary(runs):
    """Lines that name each test that failed, with how many runs it failed in,
    most often first, then the count of runs that did not pass."""
    counts = Counter(name for run in runs for name in run["failed"])
    lines = [f"{count} of {len(runs)} runs: {name}" for name, count in sorted(counts.items(), key=lambda i: (-i[1], i[0]))]
    bad = sum(1 for run in runs if run["verdict"] != "passed")
    lines.append(f"{len(runs) - bad} passed, {bad} failed")
    return lines


def failed_in(files):
    """The names of the tests that failed in the JUnit files, each as
    FILE: NAME; a file that cannot be read is itself a failure."""
    names = []
    for file in files:
        try:
            found = junit.failed(Path(file).read_text(encoding="utf-8"))
        except (OSError, ValueError) as error:
            names.append(f"{file}: unreadable: {error}")
            continue
        names.extend(f"{Path(file).parent.name}: {case.name}" for case in found)
    return names


def process_tree(root, parents):
    """root and every process under it, from a map of each process to its
    parent."""
    tree, last = {root}, 0
    while len(tree) != last:
        last = len(tree)
        tree |= {child for child, parent in parents.items() if parent in tree}
    return tree


def parents_now():
    """Each running process and its parent, as /proc has them now."""
    parents = {}
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The name in parentheses may hold blanks: the parent follows it.
                parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (ValueError, OSError, IndexError):
            continue
    return parents


def end_tree(root):
    """Stops root and everything under it, then kills them: CTest starts each
    test in a process group of its own, which no killpg of CI's reaches."""
    for _ in range(10):
        parents = parents_now()
        tree = process_tree(root, parents) & parents.keys()
        if not tree:
            return
        for signal_number in (signal.SIGSTOP, signal.SIGKILL):
            for process in tree:
                try:
                    os.kill(process, signal_number)
                except ProcessLookupError:
                    pass


def one_run(number, results, workers):
    folder = results / f"run-{number}"
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for stale in glob.glob(str(SOURCE / JUNIT_FILES)):
        os.remove(stale)
    retry_log = folder / "retries"
    retry_log.write_text("")
    environment = dict(os.environ, CI="true", RUNNER_RETRY_LOG=str(retry_log))
    with open(folder / "stress.log", "wb") as stress_log:
        stress = subprocess.Popen(stress_command(workers), stdin=subprocess.DEVNULL, stdout=stress_log,
                                  stderr=subprocess.STDOUT, start_new_session=True)
    started = time.monotonic()
    ci = None
    try:
        with open(folder / "ci.log", "wb") as log:
            ci = subprocess.Popen(["bash", ".ci/run"], cwd=SOURCE, env=environment, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT)
            status = ci.wait()
    finally:
        # Ended early (an interrupt, a SIGTERM), nothing of the run is left
        # running: neither CI's processes nor the load.
        if ci is not None and ci.poll() is None:
            end_tree(ci.pid)
            ci.wait()
        os.killpg(stress.pid, signal.SIGTERM)
        stress.wait()
    seconds = time.monotonic() - started
    files = sorted(glob.glob(str(SOURCE / JUNIT_FILES)))
    for file in files:
        shutil.copy(file, folder / f"{Path(file).parent.name}-{Path(file).name}")
    failed = failed_in(files)
    if not files:
        failed.append("no JUnit file was written")
    retries = [line for line in retry_log.read_text().splitlines() if line]
    return {"failed": failed, "verdict": verdict(status, failed, retries), "seconds": seconds}


def main(argv):
    # A SIGTERM ends the check as an interrupt does, through the cleanups.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10, help="how many runs, one after another (10)")
    parser.add_argument("--workers", type=int, default=os.cpu_count(), help="busy cores (all of them)")
    parser.add_argument("--results", type=Path, default=SOURCE / "build-load", help="where each run is kept")
    options = parser.parse_args(argv)
    if options.runs < 1 or options.workers < 1:
        parser.error("--runs and --workers take a whole number from 1 up")
    if shutil.which("stress-ng") is None:
        print("load_check: stress-ng is needed (Debian package stress-ng)", file=sys.stderr)
        return 2
    runs = []
    for number in range(1, options.runs + 1):
        run = one_run(number, options.results, options.workers)
        runs.append(run)
        print(f"load_check: run {number}: {run['seconds']:.0f} s, {run['verdict']}", flush=True)
    for line in summary(runs):
        print(f"load_check: {line}")
    print(f"load_check: each run's log, JUnit files and retries: {options.results}/run-N/")
    return 0 if all(run["verdict"] == "passed" for run in runs) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
