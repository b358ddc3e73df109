#!/usr/bin/env python3
"""Each kind of run's slowest passing run against its time limit.

Reads the limits and their margin that the build records (build/tests/time_limits,
"KIND SECONDS" a line, "margin M" among them) and the lines that the runner added
to RUNNER_TIME_LOG ("KIND SECONDS SUITE.TEST": of each test that passed, its slowest
run under its target's limit). Prints, for each kind, the runs' tests, the slowest
and the limit, and fails where a kind's slowest took more than its limit over the
margin, where a kind that is expected (--expect) has no run, or where a line cannot
be read.

    time_limits.py BUILD_DIR LOG... [--expect KIND]...
"""

import argparse
import sys
from pathlib import Path
from typing import NamedTuple


class Slowest(NamedTuple):
    seconds: float
    test: str
    tests: int


def read_limits(text):
    """The limits by kind, and the margin."""
    limits = {}
    for number, line in enumerate(text.splitlines(), 1):
        words = line.split()
        if len(words) != 2 or not words[1].isdigit():
            raise ValueError(f"time_limits, line {number}: not KIND SECONDS: {line!r}")
        limits[words[0]] = int(words[1])
    if "margin" not in limits or limits["margin"] < 1:
        raise ValueError("time_limits: no margin of at least 1")
    return limits.pop("margin"), limits


def slowest_by_kind(lines):
    """Of each kind, its slowest run, and how many tests it has."""
    found = {}
    for number, line in enumerate(lines, 1):
        words = line.split()
        try:
            kind, seconds, test = words[0], float(words[1]), words[2]
        except (IndexError, ValueError):
            raise ValueError(f"time log, line {number}: not KIND SECONDS TEST: {line!r}") from None
        if len(words) != 3 or seconds < 0:
            raise ValueError(f"time log, line {number}: not KIND SECONDS TEST: {line!r}")
        before = found.get(kind, Slowest(-1.0, "", 0))
        found[kind] = Slowest(seconds, test, before.tests + 1) if seconds > before.seconds else \
            before._replace(tests=before.tests + 1)
    return found


def verdicts(margin, limits, found, expected):
    """A line of each kind, and whether all hold."""
    lines, holds = [], True
    for kind in sorted(set(limits) | set(found) | set(expected)):
        slowest = found.get(kind)
        limit = limits.get(kind)
        if limit is None:
            lines.append(f"{kind}: {slowest.tests} tests ran, but the build records no limit for it")
            holds = False
        elif slowest is None:
            lines.append(f"{kind}: limit {limit} s; no test ran" + (", and one was expected" if kind in expected else ""))
            holds = holds and kind not in expected
        else:
            ok = slowest.seconds * margin <= limit
            lines.append(f"{kind}: limit {limit} s; slowest of {slowest.tests} passing tests {slowest.seconds:.2f} s "
                         f"({slowest.test}){'' if ok else f', more than the limit over the margin of {margin}'}")
            holds = holds and ok
    return lines, holds


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("logs", nargs="+")
    parser.add_argument("--expect", action="append", default=[])
    args = parser.parse_args(argv)
    try:
        margin, limits = read_limits((Path(args.build) / "tests" / "time_limits").read_text())
        lines = [line for log in args.logs for line in Path(log).read_text().splitlines()]
        found = slowest_by_kind(lines)
    except (OSError, ValueError) as error:
        print(f"time_limits: cannot tell: {error}")
        return 1
    report, holds = verdicts(margin, limits, found, args.expect)
    for line in report:
        print(f"time_limits: {line}")
    return 0 if holds else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
