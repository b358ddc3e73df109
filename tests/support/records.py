"""The records that the build writes for the machinery, read through these
functions alone (tests/support/records.sh reads the same ones for the shell
scripts), and the tests that CTest registers, as its JSON lists them. A
record that is missing, or a tool that fails, stops the caller with a
RecordError that names it: it never reads as empty."""

import json
import subprocess
from pathlib import Path


class RecordError(Exception):
    pass


def _read(path):
    try:
        return Path(path).read_text(encoding='utf-8')
    except OSError as error:
        raise RecordError(f'{path}: {error.strerror} (configure the tree again)') from None


def _lines(path):
    return [line for line in _read(path).split('\n') if line]


def _json(path):
    try:
        return json.loads(_read(path))
    except ValueError as error:
        raise RecordError(f'{path}: {error}') from None


def programs(build):
    """The programs, as add_program() records them, in their order."""
    return _lines(f'{build}/programs')


def cross_targets(build):
    """The cross targets whose tests the build registers (CROSS_TARGETS)."""
    return _lines(f'{build}/cross_targets')


def test_programs_dir(build):
    """The folder of the test programs that the build's process tests run
    (its own tests/, or TEST_PROGRAMS_OF's)."""
    folder = _read(f'{build}/tests/test_programs').strip()
    if not folder:
        raise RecordError(f'{build}/tests/test_programs names no folder (configure the tree again)')
    return folder


def test_programs_tree(build):
    """The tree that builds the test programs that the build's process
    tests run: the folder above test_programs_dir()."""
    return str(Path(test_programs_dir(build)).parent)


def executables(build):
    """The programs that the build's configuration builds in its tests/."""
    return _lines(f'{build}/tests/executables')


def runner_flags(build, target):
    """The test runner's flags for a cross target's programs."""
    return _lines(f'{build}/tests/runner_flags_{target}')


def not_registered(build, target):
    """The GoogleTest filter of the suites that a target lacks."""
    return _read(f'{build}/tests/not_registered_{target}').strip('\n')


def not_applicable(build):
    """The test programs that do not run for a target: "TARGET
    TEST_PROGRAM why" lines."""
    return _lines(f'{build}/tests/not_applicable')


def program_sources(build):
    """What each program is built from in this tree: {NAME: [PATH...]}."""
    return _json(f'{build}/program_sources.json')


def test_programs(build):
    """What each test program of the tree is: {NAME: {"googletest": BOOL,
    "runs": [PROGRAM...], "program_code": [PATH...]}}."""
    return _json(f'{build}/tests/test_programs.json')


def registered_tests(build, *filters):
    """The tests that a build registers with CTest, less or more by CTest's
    own filters (-L, -LE, ...): (name, the program of its command) pairs,
    the name cut at its first blank (GoogleTest's discovery adds
    "  # GetParam() = ..." to some)."""
    run = subprocess.run(['ctest', '--test-dir', str(build), '--show-only=json-v1', *filters],
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        raise RecordError(f'ctest cannot list the tests of {build}: {run.stderr.strip()}')
    try:
        tests = json.loads(run.stdout)['tests']
    except (ValueError, KeyError) as error:
        raise RecordError(f'ctest lists the tests of {build} in no JSON it can read: {error}') from None
    return [(test['name'].split(' ')[0], (test.get('command') or ['-'])[0]) for test in tests]
