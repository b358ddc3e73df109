"""What CI's Python machinery decides, as tables: the JUnit reader, the
matrix, the load check's verdicts and the check of the time limits."""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / 'support'))
import ci_matrix  # noqa: E402
import googletest  # noqa: E402
import junit  # noqa: E402
import load_check  # noqa: E402
import time_limits  # noqa: E402

PASSED = '<testcase name="a.b" classname="a.b" time="0.1" status="run"><system-out>ok</system-out></testcase>'
FAILED = ('<testcase name="c/d.e/f  # GetParam() = f" classname="x" time="1" status="fail">'
          '<failure message="Failed"/><system-out>Expected: 1</system-out></testcase>')
NOT_RUN = '<testcase name="g" classname="g" time="0" status="notrun"><skipped message="Disabled"/></testcase>'


def suite(*cases):
    return f'<?xml version="1.0" encoding="UTF-8"?><testsuite name="Linux-c++" tests="{len(cases)}">{"".join(cases)}</testsuite>'


class junit_reader(unittest.TestCase):
    def test_each_case_with_its_status_and_output(self):
        rows = [
            (suite(), []),
            (suite(PASSED), [("a.b", "run", "ok")]),
            (suite(PASSED, FAILED, NOT_RUN), [("a.b", "run", "ok"), ("c/d.e/f", "fail", "Expected: 1"), ("g", "notrun", "")]),
            # A <failure> fails the case whatever its status says.
            (suite('<testcase name="h" status="run"><failure message="x"/></testcase>'), [("h", "fail", "")]),
        ]
        for text, expected in rows:
            with self.subTest(text=text):
                self.assertEqual([tuple(case)[:3] for case in junit.cases(text)], expected)

    def test_failed_are_those_that_failed(self):
        self.assertEqual([case.name for case in junit.failed(suite(PASSED, FAILED, NOT_RUN))], ["c/d.e/f"])

    def test_what_is_not_ctest_junit_is_refused(self):
        rows = [
            ("", "not XML"),
            (suite(PASSED)[:-20], "not XML"),
            ("<testsuites/>", "not a JUnit test suite"),
            (suite('<testcase name="i"/>'), "without a name or a status"),
            (suite('<testcase status="run"/>'), "without a name or a status"),
            (suite('<testcase name="j" status="run" time="soon"/>'), "time is no number"),
        ]
        for text, cause in rows:
            with self.subTest(text=text), self.assertRaisesRegex(ValueError, cause):
                junit.cases(text)


class matrix(unittest.TestCase):
    def test_a_test_s_row_is_the_target_its_name_begins_with(self):
        rows = [
            ('a.b', 'native', []),
            ('win64.a.b', 'win64', ['win64', 'win64-ucrt']),
            ('win64-ucrt.a.b', 'win64-ucrt', ['win64', 'win64-ucrt']),
            ('win64x.a', 'native', ['win64']),
            ('musl', 'native', ['musl']),
        ]
        for name, row, targets in rows:
            with self.subTest(name=name):
                self.assertEqual(ci_matrix.row_of(name, 'native', targets), row)

    def test_a_capability_is_the_word_after_with(self):
        rows = [('filecopy_with_fifos.copies', 'fifos'), ('a_with_b/c.d', 'b'), ('filecopy.x_with_y', ''),
                ('win64.filecopy_with_mounts.x', '')]
        for name, word in rows:
            with self.subTest(name=name):
                self.assertEqual(ci_matrix.capability_of(name), word)

    def test_a_row_accounts_for_every_test_it_registers(self):
        ran = [('native', 'a', 'run', 1.4), ('native', 'b', 'fail', 0.2), ('musl', 'musl.a', 'run', 2.0)]
        expected = [('native', 'a'), ('native', 'b'), ('native', 'c'), ('native', 'd'), ('musl', 'musl.a')]
        accounted = [('native', 'c', 'lacks fifos'), ('native', 'a', 'lacks mounts'), ('musl', 'c', 'x')]
        rows = [
            # (row, its line, its lines of why, its problems)
            ('native', 'native: 1 passed, 1 failed, 1 not applicable, 2 s', ['  not applicable: c lacks fifos'],
             ['failed: b (fail)', 'neither ran nor is accounted for: d']),
            ('musl', 'musl: 1 passed, 0 failed, 1 not applicable, 2 s', ['  not applicable: c x'], []),
            ('i386', 'i386: 0 passed, 0 failed, 0 not applicable, 0 s', [], ['ran no test']),
        ]
        for row, line, why, problems in rows:
            with self.subTest(row=row):
                self.assertEqual(ci_matrix.summary(row, ran, expected, accounted), (line, why, problems))

    def test_ci_leaves_out_what_it_names_whole(self):
        expected = [('i386', 'i386.a.b'), ('i386', 'i386.a.bc'), ('native', 'i386.a.b')]
        self.assertEqual(ci_matrix.not_run_by_ci(expected, [('i386', r'i386\.a\.b', 'why')]),
                         [('i386', 'i386.a.b', 'not run by CI: why')])

    def test_a_run_is_named_whole(self):
        self.assertEqual(ci_matrix.parse_run('native=build=build/j.xml=default'),
                         ci_matrix.Run('native', 'build', 'build/j.xml', 'default'))
        self.assertEqual(ci_matrix.parse_run('native=build-ci=j.xml').preset, '')
        for word in ('native=build', 'native==j.xml', 'a=b=c=d=e'):
            with self.subTest(word=word), self.assertRaises(ci_matrix.MatrixError):
                ci_matrix.parse_run(word)

    def test_googletest_s_listing_gives_full_names(self):
        listing = ('{"tests": 9, "testsuites": [{"name": "a", "testsuite": [{"name": "b"}, {"name": "c"}]}, '
                   '{"name": "d/e", "testsuite": [{"name": "f/0"}]}, {"name": "g", "testsuite": []}]}')
        self.assertEqual(googletest.names_in(listing), ['a.b', 'a.c', 'd/e.f/0'])
        for text in ('', '{"testsuites": [{"name": "a"}]}', '[]'):
            with self.subTest(text=text), self.assertRaises(googletest.ListingError):
                googletest.names_in(text)


class matrix_stops_where_it_cannot_tell(unittest.TestCase):
    """The matrix of a build whose records, or whose CTest, cannot answer
    stops with status 2, naming what failed; it never counts that as no
    tests."""

    def test_it_names_what_failed(self):
        rows = [
            # (what the build tree lacks or what fails, what the matrix says)
            ('ctest', 'ci_matrix: ctest cannot list the tests of '),
            ('record', 'cross_targets: No such file or directory (configure the tree again)'),
            ('junit', 'ci_matrix: cannot read '),
        ]
        for failing, said in rows:
            with self.subTest(failing=failing), tempfile.TemporaryDirectory() as folder:
                build, bin_dir = Path(folder) / 'build', Path(folder) / 'bin'
                (build / 'tests').mkdir(parents=True)
                bin_dir.mkdir()
                if failing != 'record':
                    (build / 'cross_targets').write_text('')
                (build / 'tests' / 'test_programs').write_text(f'{build}/tests\n')
                (build / 'tests' / 'test_programs.json').write_text('{}')
                junit_file = Path(folder) / 'junit.xml'
                if failing != 'junit':
                    junit_file.write_text(suite(PASSED))
                ctest = bin_dir / 'ctest'
                ctest.write_text('#!/bin/sh\necho "a stand-in that fails" >&2\nexit 1\n')
                ctest.chmod(0o755)
                env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}")
                run = subprocess.run([sys.executable, str(Path(ci_matrix.__file__)), f'{folder}/matrix.txt',
                                      f'native={build}={junit_file}'], env=env, capture_output=True, text=True,
                                     check=False)
                self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
                self.assertIn(said, run.stderr)
                self.assertFalse((Path(folder) / 'matrix.txt').exists())


class load_check_verdicts(unittest.TestCase):
    def test_a_run_passes_only_with_nothing_failed_and_nothing_run_again(self):
        rows = [
            (0, [], [], "passed"),
            (1, ["build: t"], [], "CI ended with status 1; failed: build: t"),
            (0, ["build: t", "build-sanitize: u"], [], "failed: build: t, build-sanitize: u"),
            (0, [], ["t: again"], "1 runs run again: t: again"),
            (1, [], [], "CI ended with status 1; no test failed in its JUnit files: see its log"),
            (2, ["b: t"], ["t: x", "u: y"], "CI ended with status 2; failed: b: t; 2 runs run again: t: x; u: y"),
        ]
        for status, failed, retries, expected in rows:
            with self.subTest(status=status, failed=failed, retries=retries):
                self.assertEqual(load_check.verdict(status, failed, retries), expected)

    def test_the_summary_counts_each_failing_test_most_often_first(self):
        runs = [
            {"failed": ["b: x"], "verdict": "failed: b: x"},
            {"failed": [], "verdict": "passed"},
            {"failed": ["b: y", "b: x"], "verdict": "failed: b: y, b: x"},
            {"failed": [], "verdict": "1 runs run again: t: again"},
        ]
        self.assertEqual(load_check.summary(runs), ["2 of 4 runs: b: x", "1 of 4 runs: b: y", "1 passed, 3 failed"])
        self.assertEqual(load_check.summary([{"failed": [], "verdict": "passed"}]), ["1 passed, 0 failed"])

    def test_a_process_tree_is_its_root_and_all_under_it(self):
        parents = {1: 0, 10: 1, 11: 10, 12: 10, 13: 12, 20: 1, 21: 20, 30: 99}
        rows = [
            (10, {10, 11, 12, 13}),
            (12, {12, 13}),
            (13, {13}),
            (1, {1, 10, 11, 12, 13, 20, 21}),
            (99, {99, 30}),
            (5, {5}),
        ]
        for root, expected in rows:
            with self.subTest(root=root):
                self.assertEqual(load_check.process_tree(root, parents), expected)

    def test_an_unreadable_junit_file_is_a_failure(self):
        self.assertEqual(load_check.failed_in(["/nonexistent/junit-x.xml"])[0][:37],
                         "/nonexistent/junit-x.xml: unreadable:")


class time_limit_verdicts(unittest.TestCase):
    def test_a_kind_holds_while_its_slowest_run_has_the_margin(self):
        limits = {"native": 10, "wine": 60}
        rows = [
            # (lines of the log, expected kinds, holds, the line of the kind that decides)
            (["native 2.000 a.b"], [], True, "native: limit 10 s; slowest of 1 passing tests 2.00 s (a.b)"),
            (["native 2.001 a.b"], [], False, "native: limit 10 s; slowest of 1 passing tests 2.00 s (a.b), "
                                             "more than the limit over the margin of 5"),
            (["native 0.5 a.b", "native 1.5 c.d", "native 1.0 e.f"], [], True,
             "native: limit 10 s; slowest of 3 passing tests 1.50 s (c.d)"),
            ([], ["wine"], False, "wine: limit 60 s; no test ran, and one was expected"),
            ([], [], True, "wine: limit 60 s; no test ran"),
            (["qemu 1 a.b"], [], False, "qemu: 1 tests ran, but the build records no limit for it"),
        ]
        for lines, expected, holds, line in rows:
            with self.subTest(lines=lines, expected=expected):
                report, verdict = time_limits.verdicts(5, limits, time_limits.slowest_by_kind(lines), expected)
                self.assertEqual(verdict, holds)
                self.assertIn(line, report)

    def test_what_cannot_be_read_is_refused(self):
        rows = [
            (time_limits.read_limits, "native 10\n", "no margin"),
            (time_limits.read_limits, "margin 0\nnative 10\n", "no margin"),
            (time_limits.read_limits, "margin 5\nnative ten\n", "line 2: not KIND SECONDS"),
            (time_limits.slowest_by_kind, ["native 1.0"], "line 1: not KIND SECONDS TEST"),
            (time_limits.slowest_by_kind, ["native x a.b"], "line 1: not KIND SECONDS TEST"),
            (time_limits.slowest_by_kind, ["native 1 a.b extra"], "line 1: not KIND SECONDS TEST"),
            (time_limits.slowest_by_kind, ["native -1 a.b"], "line 1: not KIND SECONDS TEST"),
        ]
        for read, text, cause in rows:
            with self.subTest(text=text), self.assertRaisesRegex(ValueError, cause):
                read(text)

    def test_the_limits_and_margin_as_recorded(self):
        self.assertEqual(time_limits.read_limits("margin 5\nnative 10\nwine 60\n"), (5, {"native": 10, "wine": 60}))


if __name__ == "__main__":
    unittest.main()
