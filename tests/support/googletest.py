"""The tests of a GoogleTest program, as the program lists them in JSON
(--gtest_list_tests with --gtest_output=json), not as the text it prints
for people. A program that cannot list them, or lists them in no JSON
that can be read, raises ListingError: it never reads as one of no tests."""

import json
import subprocess
import tempfile
from pathlib import Path


class ListingError(Exception):
    pass


def names_in(listing):
    """The full names (SUITE.NAME) that a JSON listing holds."""
    try:
        return [f'{suite["name"]}.{test["name"]}' for suite in json.loads(listing)['testsuites']
                for test in suite['testsuite']]
    except (ValueError, KeyError, TypeError) as error:
        raise ListingError(f'no JSON listing of tests: {error}') from None


def listed_tests(command, log=None):
    """The tests that COMMAND (a test program and its flags, a GoogleTest
    filter among them) selects; its output into LOG, if named."""
    with tempfile.TemporaryDirectory() as folder:
        listing = Path(folder) / 'tests.json'
        out = open(log, 'wb') if log else subprocess.DEVNULL
        try:
            run = subprocess.run([*command, '--gtest_list_tests', f'--gtest_output=json:{listing}'], stdout=out,
                                 stderr=subprocess.STDOUT if log else subprocess.PIPE, stdin=subprocess.DEVNULL,
                                 check=False)
        finally:
            if log:
                out.close()
        if run.returncode != 0 or not listing.exists():
            said = '' if log else (run.stderr or b'').decode(errors='replace').strip()
            raise ListingError(f'{command[0]} cannot list its tests (status {run.returncode}){": " + said if said else ""}')
        return names_in(listing.read_text(encoding='utf-8'))
