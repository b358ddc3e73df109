"""CONTRIBUTING.md's claims that an omission fails, tried: each omission
made in a copy of the sources, and the check that it names run there,
which must fail saying what the guide says it says.

    contributing_claims_test.py SOURCE_DIR BUILD_DIR
"""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / 'support'))
import sources  # noqa: E402

SOURCE, BUILD = Path(), Path()


def edit(path, old, new):
    """Every OLD of a file made NEW."""
    text = path.read_text(encoding='utf-8')
    if old not in text:
        raise AssertionError(f'{path} holds no {old!r} to edit')
    path.write_text(text.replace(old, new), encoding='utf-8')


def configure(copy, *flags):
    return ['cmake', '-S', str(copy), '-B', str(copy / 'build'), '-G', 'Ninja', *flags]


class an_omission_fails_as_contributing_says(unittest.TestCase):
    def test_each_omission(self):
        programs = str(BUILD / 'programs')
        rows = [
            # (the omission, how it is made in the copy COPY, the check, a line that it prints)
            ('a program without its page', lambda c: (c / 'man/charecho.1').unlink(),
             lambda c: configure(c, '-DBUILD_TESTING=OFF'), 'add_program(charecho): there is no page man/charecho.1'),
            ('a program without its tests', lambda c: (c / 'tests/programs/charecho_test.cpp').unlink(),
             lambda c: configure(c), 'programs/charecho_test.cpp'),
            ('a release without its changelog entry',
             lambda c: edit(c / 'debian/changelog', 'consoleprograms (1.0.0)', 'consoleprograms (0.9.9)'),
             lambda c: configure(c, '-DBUILD_TESTING=OFF'), 'debian/changelog does not begin with an entry for 1.0.0'),
            ('a cross target without its packages',
             lambda c: edit(c / 'cmake/toolchains/musl.cmake', '# Debian packages:', '# Packages:'),
             lambda c: ['cmake', '-P', str(c / 'cmake/targets.cmake')],
             "cmake/toolchains/musl.cmake: no line '# Debian packages: …' names what"),
            ('a program left out of the README\'s table',
             lambda c: edit(c / 'README.md', '| `charecho` | copies', '| `char_echo` | copies'),
             lambda c: [str(c / 'tests/docs/program_lists_check.sh'), str(c), programs], 'program_lists_check: README.md'),
            ('a program left out of the package\'s description',
             lambda c: edit(c / 'debian/control', 'charecho', 'char echo'),
             lambda c: [str(c / 'tests/docs/program_lists_check.sh'), str(c), programs],
             "program_lists_check: debian/control's description does not name charecho"),
            ('a target\'s package left out of the README',
             lambda c: edit(c / 'README.md', ' g++-s390x-linux-gnu', ''),
             lambda c: [str(c / 'tests/docs/readme_packages_check.sh'), str(c)],
             'README.md: no row of its install table names g++-s390x-linux-gnu'),
            ('a preset renamed with a command of the docs left',
             lambda c: edit(c / 'CMakePresets.json', '"name": "faults"', '"name": "all-mutants"'),
             lambda c: [sys.executable, str(c / 'tests/docs/docs_commands_check.py'), str(c)],
             'docs_commands_check: docs/testing.md: no workflow preset faults'),
            ('a program without a mutant that its own tests kill',
             lambda c: edit(c / 'tests/mutation/hand_written_mutants', 'formattour_test=', 'lost_output_test='),
             lambda c: [sys.executable, str(c / 'tests/mutation/mutation_check.py'), '--list', str(BUILD)],
             'mutation_check: no mutant is planted for the tests of formattour (formattour_test)'),
            ('a line of the programs changed under its mutant',
             lambda c: edit(c / 'charcopy/charecho.cpp', 'errno != EBADF', 'EBADF != errno'),
             lambda c: [sys.executable, str(c / 'tests/mutation/mutation_check.py'), '--list', str(BUILD)],
             'NOT PLANTED  charecho fails where it wrote nothing into a closed output: the line is in '
             'charcopy/charecho.cpp 0 times, not once:'),
        ]
        for omission, make, check, said in rows:
            with self.subTest(omission=omission), tempfile.TemporaryDirectory() as folder:
                copy = Path(folder) / 'src'
                sources.copy_of_the_sources(SOURCE, copy)
                make(copy)
                run = subprocess.run(check(copy), capture_output=True, text=True, cwd=copy, check=False)
                self.assertNotEqual(run.returncode, 0, f'{omission}: the check passed:\n{run.stdout}{run.stderr}')
                self.assertIn(said, run.stdout + run.stderr)


if __name__ == '__main__':
    SOURCE, BUILD = Path(sys.argv.pop(1)).resolve(), Path(sys.argv.pop(1)).resolve()
    unittest.main()
