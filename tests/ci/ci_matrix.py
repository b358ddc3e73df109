#!/usr/bin/env python3
"""What CI ran on each target, from the JUnit files of its CTest runs: a
line a target, "TARGET: N passed, N failed, N not applicable, S s", into
FILE with what each target did not run and why, and on standard output.

A test is not applicable where the target lacks a capability that it needs
(the filter tests/not_registered_TARGET), where its test program does not
run for the target (tests/not_applicable), or where CI leaves it out on
purpose: the filter of the test preset that ran it, or --not-run ROW REGEX
REASON. It fails, naming them, where a target ran no test, where a test
failed, or where a test that a build registers for a target, or that a
test program run for it holds, neither ran nor is accounted for so. A file
or a tool that cannot be read stops it, status 2.

    ci_matrix.py FILE [--not-run ROW REGEX REASON]... ROW=BUILD_DIR=JUNIT[=PRESET]...

ROW names the build's own programs (native, sanitize, coverage); each of
its cross targets (BUILD_DIR/cross_targets) is a row of its own, whose
tests are named TARGET.... and may run in several builds.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path
from typing import NamedTuple

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / 'support'))
import googletest  # noqa: E402
import junit  # noqa: E402
import records  # noqa: E402


class MatrixError(Exception):
    pass


class Run(NamedTuple):
    row: str
    build: str
    junit: str
    preset: str = ''


def parse_run(word):
    """ROW=BUILD_DIR=JUNIT[=PRESET]."""
    parts = word.split('=')
    if len(parts) not in (3, 4) or not all(parts):
        raise MatrixError(f'not ROW=BUILD_DIR=JUNIT[=PRESET]: {word}')
    return Run(*parts)


def row_of(name, own, targets):
    """The row of a test: the cross target that its name begins with
    (TARGET.), or the build's own."""
    for target in targets:
        if name.startswith(f'{target}.'):
            return target
    return own


def capability_of(name):
    """The capability that a test needs, from its name (SUITE_with_WORD)."""
    match = re.match(r'[^.]*_with_([a-z_0-9]*)[./]', name)
    return match.group(1) if match else ''


def summary(row, ran, expected, accounted):
    """A row's line, its lines of what it did not run and why, and its
    problems. RAN holds (row, name, status, seconds), EXPECTED (row,
    name) and ACCOUNTED (row, name, why)."""
    ran_here = [r for r in ran if r[0] == row]
    ran_names = {r[1] for r in ran_here}
    not_applicable = {a[1] for a in accounted if a[0] == row} - ran_names
    missing = sorted({e[1] for e in expected if e[0] == row} - ran_names - not_applicable)
    passed = sum(1 for r in ran_here if r[2] == 'run')
    failed = len(ran_here) - passed
    seconds = sum(r[3] for r in ran_here)
    line = f'{row}: {passed} passed, {failed} failed, {len(not_applicable)} not applicable, {seconds:.0f} s'
    why = sorted({f'  not applicable: {a[1]} {a[2]}' for a in accounted if a[0] == row and a[1] in not_applicable})
    problems = [] if ran_here else ['ran no test']
    problems += [f'failed: {r[1]} ({r[2]})' for r in ran_here if r[2] != 'run']
    problems += [f'neither ran nor is accounted for: {name}' for name in missing]
    return line, why, problems


def not_run_by_ci(expected, not_run):
    """What --not-run accounts for: (row, name, why)."""
    return [(row, name, f'not run by CI: {reason}') for want, regex, reason in not_run
            for row, name in expected if row == want and re.fullmatch(regex, name)]


def tests_of(program, gtest_filter):
    """The tests of a GoogleTest program that a filter selects."""
    try:
        return googletest.listed_tests([program, f'--gtest_filter={gtest_filter}'])
    except googletest.ListingError as error:
        raise MatrixError(str(error)) from None


def preset_selects(preset):
    """The names of the tests that a test preset selects, as CTest lists
    them."""
    # With a JUnit file of its own: the preset's, which the matrix reads,
    # would be written anew.
    with tempfile.TemporaryDirectory() as folder:
        run = subprocess.run(['ctest', '--preset', preset, '--show-only=json-v1', '--output-junit',
                              f'{folder}/listed.xml'], capture_output=True, text=True, check=False)
    if run.returncode != 0:
        raise MatrixError(f'ctest cannot list the tests of the preset {preset}: {run.stderr.strip()}')
    try:
        return {test['name'].split(' ')[0] for test in json.loads(run.stdout)['tests']}
    except (ValueError, KeyError) as error:
        raise MatrixError(f'ctest lists the tests of the preset {preset} in no JSON it can read: {error}') from None


class Matrix:
    def __init__(self, runs):
        self.runs = runs
        self.rows, self.ran, self.expected, self.accounted, self.faults = [], [], [], [], []
        self.registered = {}

    def read(self):
        for run in self.runs:
            targets = records.cross_targets(run.build)
            for name in [run.row, *targets]:
                if name not in self.rows:
                    self.rows.append(name)
            try:
                cases = junit.cases(Path(run.junit).read_text(encoding='utf-8'))
            except (OSError, ValueError) as error:
                raise MatrixError(f'cannot read {run.junit}: {error}') from None
            self.ran += [(row_of(c.name, run.row, targets), c.name, c.status, c.seconds) for c in cases]
            if (run.row, run.build) not in self.registered:
                self.registered[(run.row, run.build)] = self.list_build(run.build, run.row, targets)
            if run.preset:
                selected = preset_selects(run.preset)
                why = f'left out by the test preset {run.preset} (CMakePresets.json says why)'
                self.accounted += [(row, name, why) for row, name, _ in self.registered[(run.row, run.build)]
                                   if name not in selected]

    def list_build(self, build, own, targets):
        """What a build registers for a row and its cross targets, and what
        of it is accounted for without running: the tests that lack a
        capability, and the test programs that do not run for a row
        (listed from whichever build of the runs has them)."""
        tests_dir = records.test_programs_dir(build)
        # The GoogleTest programs among them: each of the others is the one
        # test that it is registered as.
        googletest = {name for name, what in records.test_programs(records.test_programs_tree(build)).items()
                      if what['googletest']}
        registered = [(row_of(name, own, targets), name,
                       program if program.startswith(tests_dir + '/') and Path(program).name in googletest else None)
                      for name, program in records.registered_tests(build)]
        self.expected += [(row, name) for row, name, _ in registered]
        for target, program in sorted({(row, program) for row, _, program in registered if program}):
            prefix = '' if target == own else f'{target}.'
            self.expected += [(target, prefix + test) for test in tests_of(program, '*')]
            lacking = records.not_registered(build, 'native' if target == own else target)
            self.accounted += [(target, prefix + test, f'lacks {capability_of(test)}')
                               for test in tests_of(program, lacking.removeprefix('-'))]
        for line in records.not_applicable(build):
            target, program, reason = line.split(' ', 2)
            target = own if target == 'native' else target
            prefix = '' if target == own else f'{target}.'
            found = [f'{folder}/{program}' for folder, tree in dict.fromkeys(
                (records.test_programs_dir(run.build), records.test_programs_tree(run.build)) for run in self.runs)
                if self.builds(folder, tree, program)]
            if not found:
                self.faults.append(f'ci_matrix: {target}: {program} does not run ({reason}), '
                                   'and no build has it to list its tests')
                continue
            self.accounted += [(target, prefix + test, f'{program}: {reason}') for test in tests_of(found[0], '*')]
        return registered

    @staticmethod
    def builds(folder, tree, program):
        """Whether the tree builds the test program into FOLDER (its record
        says so, and it is there)."""
        return program in records.executables(tree) and os.access(f'{folder}/{program}', os.X_OK)

    def report(self, not_run):
        self.accounted += not_run_by_ci(self.expected, not_run)
        lines, ok = list(self.faults), not self.faults
        for fault in self.faults:
            print(fault)
        for row in self.rows:
            line, why, problems = summary(row, self.ran, self.expected, self.accounted)
            print(line)
            lines += [line, *why]
            for problem in problems:
                print(f'ci_matrix: {row}: {problem}')
                lines.append(f'ci_matrix: {row}: {problem}')
                ok = False
        return lines, ok


def main(argv):
    if len(argv) < 2:
        print('usage: ci_matrix.py FILE [--not-run ROW REGEX REASON]... ROW=BUILD_DIR=JUNIT[=PRESET]...',
              file=sys.stderr)
        return 2
    out, words, not_run = argv[0], argv[1:], []
    while words and words[0] == '--not-run':
        if len(words) < 4:
            print('ci_matrix: --not-run takes ROW REGEX REASON', file=sys.stderr)
            return 2
        not_run.append(tuple(words[1:4]))
        words = words[4:]
    try:
        matrix = Matrix([parse_run(word) for word in words])
        matrix.read()
        lines, ok = matrix.report(not_run)
    except (MatrixError, records.RecordError) as error:
        print(f'ci_matrix: {error}', file=sys.stderr)
        return 2
    Path(out).write_text(''.join(f'{line}\n' for line in lines), encoding='utf-8')
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
