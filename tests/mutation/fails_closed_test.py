"""The mutation check stops where a tool that it asks fails, naming the tool,
and never reads the failure as an answer ("no changes", "no test programs").
Each tool in turn is a stand-in that fails, first on the PATH.

    fails_closed_test.py BUILD_DIR
"""

import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent / "mutation_check.sh"
BUILD = ""


class stops_where_a_tool_fails(unittest.TestCase):
    def test_it_names_the_tool_that_failed(self):
        rows = [
            # (the tool, what the check's line names)
            ("git", "mutation_check: git "),
            ("ninja", "mutation_check: Ninja "),
            ("ctest", "mutation_check: CTest "),
        ]
        for tool, named in rows:
            with self.subTest(tool=tool), tempfile.TemporaryDirectory() as folder:
                stand_in = Path(folder) / tool
                stand_in.write_text('#!/bin/sh\necho "$0: a stand-in that fails" >&2\nexit 1\n')
                stand_in.chmod(0o755)
                env = dict(os.environ, PATH=f"{folder}:{os.environ['PATH']}")
                run = subprocess.run(["bash", str(CHECK), "--changes", "5", "--generated", "4", "--list", BUILD],
                                     env=env, capture_output=True, text=True)
                self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
                self.assertIn(named, run.stderr)
                self.assertNotIn("\nall: ", "\n" + run.stdout)


if __name__ == "__main__":
    BUILD = sys.argv.pop(1)
    unittest.main()
