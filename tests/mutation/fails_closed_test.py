"""The mutation check stops where a tool that it asks fails, naming the tool,
and never reads the failure as an answer ("no changes", "no test programs");
and it reads what the build defines, not whatever lies in the build tree.

    fails_closed_test.py BUILD_DIR
"""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent / "mutation_check.py"
BUILD = ""


def listed(*words, env=None):
    return subprocess.run([sys.executable, str(CHECK), *words, "--list", BUILD], env=env, capture_output=True,
                          text=True, check=False)


class stops_where_a_tool_fails(unittest.TestCase):
    def test_it_names_the_tool_that_failed(self):
        rows = [
            # (the tool, what the check's line names)
            ("git", "mutation_check: git cannot tell "),
            ("ctest", "mutation_check: ctest cannot list the tests of "),
        ]
        for tool, named in rows:
            with self.subTest(tool=tool), tempfile.TemporaryDirectory() as folder:
                stand_in = Path(folder) / tool
                stand_in.write_text('#!/bin/sh\necho "$0: a stand-in that fails" >&2\nexit 1\n')
                stand_in.chmod(0o755)
                env = dict(os.environ, PATH=f"{folder}:{os.environ['PATH']}")
                run = listed("--changes", "5", "--generated", "4", env=env)
                self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
                self.assertIn(named, run.stderr)
                self.assertIn("a stand-in that fails", run.stderr)
                self.assertNotIn("\nall: ", "\n" + run.stdout)


class reads_what_the_build_defines(unittest.TestCase):
    def test_a_stray_program_changes_nothing(self):
        before = listed("--generated", "all")
        self.assertEqual(before.returncode, 0, before.stderr)
        strays = [Path(BUILD) / "tests" / "stray_left_test", Path(BUILD) / "bin" / "stray_left"]
        try:
            for stray in strays:
                stray.write_text("#!/bin/sh\nexit 1\n")
                stray.chmod(0o755)
            after = listed("--generated", "all")
        finally:
            for stray in strays:
                stray.unlink(missing_ok=True)
        self.assertEqual((after.returncode, after.stdout, after.stderr), (0, before.stdout, before.stderr))


if __name__ == "__main__":
    BUILD = sys.argv.pop(1)
    unittest.main()
