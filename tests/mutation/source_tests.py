"""What the build says of the mutation check's groups and tests: its
programs and test programs, the groups of targets with a C library of
their own, and for each source of the programs the tests that must kill
its mutants, group by group. Read from the build's records and CTest's
JSON alone (records.py); what they cannot tell stops the check
(RecordError)."""

import os
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / 'support'))
import records  # noqa: E402
from mutants import mutants_of_source  # noqa: E402

SOURCE_DIR = HERE.parent.parent


class Build:
    """What the build tree records: its programs, its test programs and
    what each is, the groups and their tests."""

    def __init__(self, build_dir):
        self.dir = Path(build_dir).resolve()
        self.programs = records.programs(self.dir)
        self.targets = records.cross_targets(self.dir)
        self.tests_dir = records.test_programs_dir(self.dir)
        self.test_tree = records.test_programs_tree(self.dir)
        self.test_programs = records.test_programs(self.test_tree)
        if not self.test_programs:
            raise records.RecordError(f'{self.test_tree} records no programs of its tests (configure it again)')

    def runner_flags(self, group):
        return records.runner_flags(self.dir, group)

    def is_windows(self, group):
        return group != 'native' and '--system=windows' in self.runner_flags(group)

    def links_program_code(self, test_program):
        return bool(self.test_programs.get(test_program, {}).get('program_code'))

    def groups_with_own_library(self):
        """Native, then the cross targets with a C library of their own
        (musl, the Windows runtimes), whose programs take other paths; the
        other architectures run glibc's, the same code."""
        return ['native'] + [t for t in self.targets if '--c-library=glibc' not in self.runner_flags(t)]

    def registered_test_programs(self, group):
        """The GoogleTest programs that CTest runs for a group: of the test
        programs that the tests run, or of the build's own (its unit
        tests, always built there)."""
        if group == 'native':
            filters = ['-LE', f'^({"|".join(self.targets)})$'] if self.targets else []
        else:
            filters = ['-L', f'^{group}$']
        found = set()
        for _, command in records.registered_tests(self.dir, *filters):
            for folder in (self.tests_dir + '/', f'{self.dir}/tests/'):
                name = command[len(folder):]
                if command.startswith(folder) and re.fullmatch(r'[a-z0-9_]+', name):
                    found.add(name)
                    break
        return sorted(name for name in found if self.test_programs.get(name, {}).get('googletest'))

    def sources_of(self, tree, program):
        """The program's sources of the programs' folders, as TREE builds
        it (absolute paths)."""
        sources = records.program_sources(tree)
        if program not in sources:
            raise records.RecordError(f'{tree} records no sources of {program} (configure it again)')
        return [s for s in sources[program] if re.fullmatch(re.escape(str(SOURCE_DIR)) + r'/[a-z_]+/[a-z_]+\.cpp', s)]

    def tests_of_sources(self):
        """Each source's tests: for each group whose programs are built
        from it, every test program registered for the group that runs a
        program built from it, or (natively) that is built from it itself,
        with all their tests; the groups' selections are alternatives."""
        tests = {}
        for group in self.groups_with_own_library():
            registered = self.registered_test_programs(group)
            if not registered:
                raise records.RecordError(f'CTest tells no test program of {self.dir} for {group}')
            tree = self.dir if group == 'native' else self.dir / group
            prefix = '' if group == 'native' else f'{group}/'
            chosen = {}
            for program in self.programs:
                for source in self.sources_of(tree, program):
                    file = os.path.relpath(source, SOURCE_DIR)
                    words = chosen.setdefault(file, [])
                    for test in registered:
                        word = f'{prefix}{test}=*'
                        record = self.test_programs[test]
                        if word not in words and (program in record['runs'] or (
                                group == 'native' and source in record['program_code'])):
                            words.append(word)
            for file, words in chosen.items():
                if words:
                    tests.setdefault(file, []).append(tuple(words))
        return {file: tuple(alternatives) for file, alternatives in tests.items()}

    def generated(self):
        """Every generated mutant, and a line for each source of the
        programs' folders that no group compiles."""
        tests = self.tests_of_sources()
        folders = sorted({os.path.dirname(s) for p in self.programs for s in self.sources_of(self.dir, p)})
        made, unplanted = [], []
        for folder in folders:
            for path in sorted(Path(folder).glob('*.cpp')):
                file = os.path.relpath(path, SOURCE_DIR)
                if file not in tests:
                    unplanted.append(f'{file}: no target of {self.dir} compiles it')
                    continue
                made += mutants_of_source(file, path.read_text(encoding='utf-8', errors='surrogateescape'),
                                          tests[file])
        return made, unplanted
