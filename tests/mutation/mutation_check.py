#!/usr/bin/env python3
"""The mutation check: plants mutants in the programs, one at a time, in a
scratch copy of the sources, builds the programs from it and runs the
tests that must kill each mutant against them.

Usage: mutation_check.py [--only TEXT]... [--generated all|N] [--changes N] [--list] BUILD_DIR

The mutants: those written by hand (hand_written_mutants), each a
regression that a test once missed; with --generated all, instead, every
generated mutant (mutants.py: the standard operators over every line of
the programs); with --generated N, the hand-written ones and N generated
ones sampled by the commit; with --changes N besides, every generated
mutant that the last N commits touched (selection.py). --only TEXT plants
only the mutants whose description holds a TEXT; --list prints those that
would be planted, each after why ("change: " or "all: "), and plants none.

How a mutant is judged, tree by tree and group by group, and why, is in
docs/testing.md ("The mutation check"). Every question asked of a tool
(git, CMake, CTest, a test program) is answered or stops the run, exit
status 2, naming the tool; a run passes, status 0, when every mutant
planted is killed or stands as an equivalent or not built.
"""

import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / 'support'))
import mutant_lists  # noqa: E402
import googletest  # noqa: E402
import records  # noqa: E402
import selection  # noqa: E402
import sources  # noqa: E402
from source_tests import Build  # noqa: E402
import verdicts as v  # noqa: E402

SOURCE_DIR = HERE.parent.parent
# A mutant is a program as it builds, with warnings or without, but for a
# function that ends without its value, or code that a warning finds out of
# its object's bounds: that is no program (the project's builds refuse it).
REFUSED = '-Werror=return-type -Werror=array-bounds -Werror=stringop-overflow -Werror=stringop-overread'


class Stop(Exception):
    """A question that a tool could not answer: the run stops with it."""


def say(*words, stream=sys.stdout, lock=threading.Lock()):
    with lock:
        print(*words, file=stream, flush=True)


def run_logged(command, log, env=None, append=False):
    """Runs a command with its output into the file LOG; whether it
    succeeded."""
    with open(log, 'ab' if append else 'wb') as out:
        return subprocess.run(command, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                              env=env, check=False).returncode == 0


def group_of(word):
    """The group of a selection's word, or of its first: native, or the
    cross target before its "/"."""
    head, slash, _ = word.partition('/')
    return head if slash and '=' not in head else 'native'


def split_word(word):
    """A word's group, test program and GoogleTest filter."""
    group = group_of(word)
    rest = word[len(group) + 1:] if group != 'native' else word
    program, _, test_filter = rest.partition('=')
    return group, program, test_filter


def failed_in(text):
    """The tests that a run's output names as failed."""
    return set(re.findall(r'^\[  FAILED  \] ([^ ,]*\.[^ ,]*)', text, re.M))


def times_in(path, line):
    """How many times a line stands in a file (none where there is no
    file)."""
    return path.read_text(encoding='utf-8', errors='surrogateescape').split('\n').count(line) \
        if path.is_file() else 0


def not_once(mutant, times):
    """Why a mutant written by hand is not planted: its line does not
    stand once in its file."""
    return f'{mutant.description}: the line is in {mutant.source} {times} times, not once: {mutant.line}'


def read_list(name, parse):
    path = HERE / name
    try:
        return parse(path.read_text(encoding='utf-8'), f'tests/mutation/{name}')
    except OSError as error:
        raise Stop(f'{path}: {error.strerror}') from None
    except mutant_lists.ListError as error:
        raise Stop(str(error)) from None


class Choice:
    """The mutants that a run plants, each with why it was chosen."""

    def __init__(self, args, build, listed):
        self.mutants, self.why, self.unplanted, self.made = [], [], [], None
        if args.generated != 'all':
            self.mutants = read_list('hand_written_mutants', mutant_lists.hand_written)
            self.why = ['all'] * len(self.mutants)
            for program in build.programs:
                if not any(re.match(rf'^([a-z0-9-]+/)?{program}_test=', m.tests[0][0]) for m in self.mutants):
                    raise Stop(f'no mutant is planted for the tests of {program} ({program}_test)', 1)
        if args.generated:
            generated, self.unplanted = build.generated()
            self.made = {key for m in generated for key in (m.key(), m.key(numbered=True))}
            self.uncompiled = {line.split(': ', 1)[0] for line in self.unplanted}
            if args.generated == 'all':
                self.mutants, self.why = generated, ['all'] * len(generated)
            else:
                self._sample(args, generated, listed)
        if args.only:
            kept = selection.only([m.description for m in self.mutants], args.only)
            if not kept:
                raise Stop(f'no mutant\'s description holds: {" ".join(args.only)}')
            self.mutants = [self.mutants[i] for i in kept]
            self.why = [self.why[i] for i in kept]
            self.unplanted = [line for line in self.unplanted if any(t in line for t in args.only)]

    def _sample(self, args, generated, listed):
        git = selection.Git(SOURCE_DIR)
        commit = git.commit() if (SOURCE_DIR / '.git').exists() else 'no commit'
        order = selection.sample(generated, commit, int(args.generated))
        say(f'mutation_check: {len(generated)} mutants generated; {len(order)} sampled by commit {commit}')
        by_source = {}
        for mutant in generated:
            by_source[mutant.source] = by_source.get(mutant.source, 0) + 1
        say('mutation_check: generated by source: ' + ', '.join(f'{s} {n}' for s, n in by_source.items()))
        for line in self.unplanted:
            say(f'mutation_check: none generated for {line}')
        touched = []
        if args.changes:
            base = git.base(args.changes)
            say(f'mutation_check: changes since {base[:12]} ({args.changes} commits)')
            changed = []
            for name, entries in (('equivalent_mutants', listed.equivalents), ('cost_mutants', listed.costs)):
                changed += selection.changed_entries(entries, selection.entries_before(git, base, name))
            lines = {source: git.changed_lines(base, source) for source in by_source}
            touched = selection.touched(generated, set(order), lines, changed, listed)
            say(f'mutation_check: and {len(touched)} generated mutants that the change touched')
        self.mutants += [generated[i] for i in order + touched]
        self.why += ['all'] * len(order) + ['change'] * len(touched)


class Lists(mutant_lists.Listed):
    def __init__(self):
        self.equivalents = read_list('equivalent_mutants', mutant_lists.listed)
        self.costs = read_list('cost_mutants', mutant_lists.listed)
        super().__init__(self.equivalents, self.costs)


class Tree:
    """A tree that a group builds its copy in: why its mutants cannot be
    planted there (if they cannot), each test word's baseline (its time
    and the tests that passed), the checksums of the unchanged build."""

    def __init__(self, name):
        self.name, self.why, self.ready = name, None, False
        self.baseline, self.unchanged = {}, {}


class Group:
    """A group of targets (native, or a cross target) with its own copy of
    the sources, its trees, and the queue of mutants that come to it."""

    def __init__(self, check, name):
        self.check, self.name = check, name
        self.dir = check.work / name
        self.log = check.work / f'{name}.log'
        names = ['build', 'debug'] + (['sanitize'] if name == 'native' else [])
        self.trees = [Tree(n) for n in names]
        self.queue, self.ended = [], False
        self.dir.mkdir(parents=True)

    # The flags that tell the test runner where the group's programs are
    # and what they are: those that the build wrote for the target, with
    # the group's own programs and, on Windows, its own Wine session.
    def runner_flags(self, tree):
        flags = [f'--programs={self.dir}/{tree.name}/bin']
        if self.name == 'native':
            return flags
        for flag in self.check.build.runner_flags(self.name):
            if flag.startswith('--programs='):
                continue
            for variable in ('WINEPREFIX', 'XDG_RUNTIME_DIR'):
                if flag.startswith(f'--wrapper={variable}='):
                    flag = f'--wrapper={variable}={self.dir}/wine'
            flags.append(flag)
        return flags

    def wine_session(self, action):
        words = [f[len('--wrapper='):] for f in self.runner_flags(self.trees[0]) if f.startswith('--wrapper=')]
        return run_logged([str(SOURCE_DIR / 'tests/platforms/wine_session.sh'), action, *words], self.log)

    def unavailable(self):
        if self.name != 'native' and not (self.check.build.dir / self.name).is_dir():
            return f'{self.check.build.dir} was configured without the {self.name} target (CROSS_TARGETS)'
        return None

    def prepare(self, tree):
        """The group's copy, made for its first mutant, and its programs
        built in TREE; the Wine session of a Windows group started."""
        source = self.dir / 'src'
        if not source.is_dir():
            sources.copy_of_the_sources(SOURCE_DIR, source)
        flags = ['-DBUILD_TESTING=ON'] if self.name == 'native' else [
            f'-DCMAKE_TOOLCHAIN_FILE={source}/cmake/toolchains/{self.name}.cmake']
        preset = 'default' if tree.name == 'build' else tree.name
        env = dict(os.environ, CXXFLAGS=REFUSED)
        ok = run_logged(['cmake', '-S', str(source), '--preset', preset, '-B', str(self.dir / tree.name),
                         '-DCMAKE_COMPILE_WARNING_AS_ERROR=OFF', *flags], self.log, env=env) and run_logged(
            ['cmake', '--build', str(self.dir / tree.name), '--target', *self.check.build.programs],
            self.log, append=True)
        if ok and self.check.build.is_windows(self.name) and not (self.dir / 'wine').is_dir():
            ok = self.wine_session('start')
        return ok

    def test_path(self, tree, program):
        if self.name == 'native' and self.check.build.links_program_code(program):
            return str(self.dir / tree.name / 'tests' / program)
        return f'{self.check.build.tests_dir}/{program}'

    def test_command(self, tree, word):
        """The command that runs a word's tests against the tree's programs:
        its test program, its filter (less the suites that the group's
        target lacks, as the build registers them) and the runner's flags."""
        group, program, test_filter = split_word(word)
        test_filter += records.not_registered(self.check.build.dir, group)
        return [self.test_path(tree, program), f'--gtest_filter={test_filter}', *self.runner_flags(tree)]

    def run_tests(self, tree, words, *extra, log=None):
        """Runs the tests of a selection, with more GoogleTest flags;
        whether all passed (it stops at the first that fails, with
        --gtest_fail_fast)."""
        passed = True
        log = log or self.log
        Path(log).write_bytes(b'')
        for word in words:
            if not run_logged([*self.test_command(tree, word), '--gtest_brief=1', *extra], log, append=True):
                passed = False
                if '--gtest_fail_fast' in extra:
                    break
        return passed

    def targets_of(self, words):
        """What the build of a selection makes: the programs, natively the
        unit tests among its test programs, and for a cross target whose
        tests include windows_test everything (its stand-ins too)."""
        targets = set(self.check.build.programs)
        if self.name == 'native':
            targets |= {split_word(w)[1] for w in words if self.check.build.links_program_code(split_word(w)[1])}
        elif any('/windows_test' in w for w in words):
            targets.add('all')
        return sorted(targets)

    def build_for(self, tree, words, append=False):
        return run_logged(['cmake', '--build', str(self.dir / tree.name), '--target', *self.targets_of(words)],
                          self.log, append=append)

    def checksums(self, tree, words):
        """The checksums of the files that a selection's build makes."""
        build = self.dir / tree.name
        paths = set()
        for target in self.targets_of(words):
            if target == 'all':
                paths |= {p for p in (build / 'bin').rglob('*') if p.is_file()}
            else:
                paths |= {p for p in (build / 'bin' / target, build / 'bin' / f'{target}.exe',
                                      build / 'tests' / target) if p.is_file()}
        return {str(p): hashlib.sha256(p.read_bytes()).hexdigest() for p in sorted(paths)}

    def take_baseline(self, tree, words):
        """Runs each word of a selection that has not yet run in the tree
        once against the unchanged copy, keeping the tests that passed and
        its time; and the checksums of the unchanged build. Whether every
        one passed and selected a test."""
        new = [w for w in words if w not in tree.baseline]
        if not new:
            return True
        if not self.build_for(tree, words):
            say(self.log.read_text(errors='replace'))
            return False
        tree.unchanged.update(self.checksums(tree, words))
        for word in new:
            try:
                names = set(googletest.listed_tests(self.test_command(tree, word), log=self.log))
            except googletest.ListingError as error:
                say(f'{error}: {word}')
                return False
            if not names:
                say(f'its tests select none: {word}')
                return False
            start = time.monotonic()
            if not self.run_tests(tree, [word]):
                say(self.log.read_text(errors='replace'))
                return False
            tree.baseline[word] = (time.monotonic() - start, names)
        return True

    def ready(self, tree, words):
        """Readies TREE for a mutant with the tests WORDS: the copy built
        there for its first mutant, each word's baseline taken before its
        first mutant. The tests of the selection that apply there (the
        sanitize tree leaves out those that it does not build), or None
        with the tree's why set."""
        if not tree.ready:
            tree.ready = True
            tree.why = self.unavailable()
            if tree.why is None and not self.prepare(tree):
                say(self.log.read_text(errors='replace'))
                tree.why = f'the unchanged sources do not build, or their programs do not start, for {self.name} ({tree.name})'
        if tree.why:
            return None
        if tree.name == 'sanitize':
            built = set(records.executables(self.dir / tree.name))
            words = [w for w in words if split_word(w)[1] in built]
            if not words:
                return None
        if not self.take_baseline(tree, words):
            tree.why = f'the tests fail on the unchanged sources ({self.name}, {tree.name})'
            # A Wine session started on a loaded machine may lack its
            # services (its volumes then have no serial number): the
            # baseline is taken once more in a session started anew.
            if self.check.build.is_windows(self.name):
                say(f'mutation_check: the baseline of {self.name} failed; again, in its Wine session started anew',
                    stream=sys.stderr)
                self.wine_session('stop')
                shutil.rmtree(self.dir / 'wine', ignore_errors=True)
                tree.baseline = {}
                if self.wine_session('start') and self.take_baseline(tree, words):
                    tree.why = None
            if tree.why:
                return None
        return words

    def newer_than_the_build(self, path):
        """Dates a planted file, or one put back, a second after the newest
        file of every tree of the group, so that each tree compiles it
        again whatever the clock did meanwhile (the trees share the copy)."""
        newest = 0
        for tree in self.trees:
            for folder, _, names in os.walk(self.dir / tree.name):
                for name in names:
                    try:
                        newest = max(newest, os.lstat(os.path.join(folder, name)).st_mtime_ns)
                    except FileNotFoundError:
                        pass
        os.utime(path, ns=(newest + 10**9, newest + 10**9))

    def plant(self, index, alternative):
        """Plants mutant INDEX with the tests of its ALTERNATIVE in each
        tree in turn while no tree builds it; its verdict, and where it
        goes on to."""
        mutant = self.check.mutants[index]
        last = alternative + 1 == len(mutant.tests)
        verdict = v.MISSED
        for place, tree in enumerate(self.trees):
            words = self.ready(tree, list(mutant.tests[alternative]))
            if words is None:
                why = tree.why or f'none of its tests applies to the {tree.name} build'
                say(f'NOT PLANTED  {mutant.description} ({self.name}): {why}')
                verdict = v.MISSED
                break
            verdict = v.final_verdict(self.plant_one(mutant, tree, words, last),
                                      more_trees=place + 1 < len(self.trees), last=last)
            if verdict != v.NEXT_TREE:
                break
        return verdict

    def plant_one(self, mutant, tree, words, last):
        """Plants the mutant in TREE, runs its tests, puts the file back;
        its verdict there."""
        path = self.dir / 'src' / mutant.source
        text = path.read_text(encoding='utf-8', errors='surrogateescape')
        lines = text.split('\n')
        number = mutant.number
        if number is None:
            if lines.count(mutant.line) != 1:
                say(f'NOT PLANTED  {not_once(mutant, lines.count(mutant.line))}')
                return v.MISSED
            number = lines.index(mutant.line) + 1
        elif number > len(lines) or lines[number - 1] != mutant.line:
            say(f'NOT PLANTED  {mutant.description}: line {number} of {mutant.source} is not: {mutant.line}')
            return v.MISSED
        lines[number - 1] = mutant.becomes
        path.write_text('\n'.join(lines), encoding='utf-8', errors='surrogateescape')
        self.newer_than_the_build(path)
        try:
            return self.judge(mutant, tree, words, last)
        finally:
            # Built again by the next mutant's build, which finds it newer.
            path.write_text(text, encoding='utf-8', errors='surrogateescape')
            self.newer_than_the_build(path)

    def outcome(self, tree, words, again=False):
        """What the mutant's build and tests did: see verdicts.py."""
        if again and not (run_logged(['cmake', '--build', str(self.dir / tree.name), '--target', 'clean'], self.log)
                          and self.build_for(tree, words, append=True)):
            return v.PASSED_AGAIN
        if not again and not self.build_for(tree, words):
            return v.BUILD_FAILED
        if not again and all(tree.unchanged.get(p) == s for p, s in self.checksums(tree, words).items()):
            return v.SAME_BUILD
        quickest = sorted(words, key=lambda w: tree.baseline[w][0])
        if self.run_tests(tree, quickest, '--gtest_fail_fast'):
            return v.PASSED_AGAIN if again else v.PASSED
        passed = set().union(*(tree.baseline[w][1] for w in words))
        self.killer = sorted(failed_in(self.log.read_text(errors='replace')) & passed)
        if self.killer:
            return v.KILLED_AGAIN if again else v.KILLED
        return v.FAILED_UNNAMED

    def judge(self, mutant, tree, words, last):
        listed = self.check.listed
        equivalent, cost = listed.why_equivalent(mutant), listed.why_cost(mutant)
        generated = mutant.number is not None
        at = self.name if tree.name == 'build' else f'{self.name} ({tree.name})'
        decide = lambda outcome: v.verdict(outcome, generated=generated, last=last,  # noqa: E731
                                           equivalent=equivalent is not None, cost=cost is not None)
        outcome = self.outcome(tree, words)
        verdict = decide(outcome)
        if verdict == v.PLANT_AGAIN:
            outcome = self.outcome(tree, words, again=True)
            verdict = decide(outcome)
            if verdict == v.KILLED_VERDICT:
                self.check.planted_twice.append(mutant.description)
        killer = f"{at}'s {self.killer[0]}" if outcome in (v.KILLED, v.KILLED_AGAIN) else ''
        said = {
            v.KILLED_VERDICT: f'killed       {{}}: {killer}' + (
                ', once built again from clean (planted twice)' if outcome == v.KILLED_AGAIN else ''),
            v.COST: f'cost         {{}}: {killer} counts it',
            v.LISTED: f'LISTED       {{}}: listed as equivalent, but {killer} tells it apart',
            v.EQUIVALENT: f'equivalent   {{}}: {equivalent}',
            v.SAME: f'equivalent   {{}}: {at}, the last group tried, builds the same programs from it' + (
                ' (its entry in the list of equivalents is not needed)' if equivalent else ''),
            v.NEXT_TREE: f'not built    {{}} ({self.name}, {tree.name})',
            v.MISSED: 'NOT PLANTED  {}: it does not build',
        }.get(verdict)
        if verdict == v.ONWARD:
            said = (f'same build   {{}}: {at} builds the same programs from it' if outcome == v.SAME_BUILD
                    else f'passed on    {{}}: not killed on {at}')
        elif verdict == v.SURVIVED:
            said = 'SURVIVED     {}: ' + {
                v.SAME_BUILD: f'{at} builds the same programs from it',
                v.FAILED_UNNAMED: f'its tests failed on {at}, but none of them by name',
            }.get(outcome, f"listed for its cost, but no count of {at}'s tells it apart: {cost}" if cost
                  else f'last on {at}; built again from clean, it still passed')
        say(said.format(mutant.description))
        if verdict == v.SURVIVED and outcome == v.FAILED_UNNAMED:
            say('\n'.join(self.log.read_text(errors='replace').split('\n')[-20:]))
        elif verdict == v.SURVIVED and not cost:
            say(f'  to list it as equivalent:\n  file: {mutant.source}\n  line: {mutant.line}\n  becomes: {mutant.becomes}')
        if verdict == v.EQUIVALENT:
            digest = hashlib.sha256(''.join(sorted(self.checksums(tree, words).values())).encode()).hexdigest()
            self.check.equivalent_builds.add((self.name, digest, listed.entry_of(mutant).name))
        return verdict

    def work(self):
        """Plants the mutants that come to the queue, as they come; ends
        when the queue is read to its end and every group before it, the
        only ones that add to it, has ended."""
        check, taken = self.check, 0
        while True:
            with check.turn:
                while taken == len(self.queue) and not check.ended_before(self):
                    check.turn.wait()
                if taken == len(self.queue):
                    self.ended = True
                    check.turn.notify_all()
                    return
                index, alternative = self.queue[taken]
            taken += 1
            verdict = self.plant(index, alternative)
            check.verdict(index, verdict, self.name, alternative)

    def stop(self):
        if (self.dir / 'wine').is_dir():
            self.wine_session('stop')


class Check:
    def __init__(self, args):
        self.args = args
        self.build = Build(args.build_dir)
        self.listed = Lists()
        choice = Choice(args, self.build, self.listed)
        self.mutants, self.why, self.unplanted = choice.mutants, choice.why, choice.unplanted
        self.choice = choice
        self.turn = threading.Condition()
        self.verdicts, self.planted_twice, self.equivalent_builds, self.errors = {}, [], set(), []

    def ended_before(self, group):
        for other in self.groups:
            if other is group:
                return True
            if not other.ended:
                return False
        return True

    def verdict(self, index, verdict, group, alternative):
        with self.turn:
            self.verdicts[index] = (verdict, group)
            if verdict == v.ONWARD:
                word = self.mutants[index].tests[alternative + 1][0]
                self.group_named[group_of(word)].queue.append((index, alternative + 1))
            self.turn.notify_all()

    def plant_all(self, work):
        self.work = Path(work)
        first = [group_of(m.tests[0][0]) for m in self.mutants]
        order = ['native'] + [t for t in self.build.targets if t != 'native']
        order += sorted({g for g in first if g not in order})
        self.groups = [Group(self, name) for name in order]
        self.group_named = {g.name: g for g in self.groups}
        for index, group in enumerate(first):
            self.group_named[group].queue.append((index, 0))
        threads = [threading.Thread(target=self._work, args=(g,)) for g in self.groups]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        if self.errors:
            raise self.errors[0]

    def _work(self, group):
        try:
            group.work()
        except Exception as error:  # noqa: BLE001 (any, lest the other groups wait for this one for ever)
            # A question that could not be answered, or a fault of the
            # check's own, stops the run once every group has ended.
            self.errors.append(error)
            with self.turn:
                group.ended = True
                self.turn.notify_all()
        finally:
            group.stop()

    def report(self):
        """The counts, by source and in all; whether the run passes."""
        final = {}
        for index, mutant in enumerate(self.mutants):
            verdict, group = self.verdicts.get(index, (None, None))
            if verdict in (None, v.ONWARD):
                say(f'NOT PLANTED  {mutant.description}: its group\'s planting ended before it')
                verdict = v.MISSED
            final[index] = (verdict, group)
        for line in self.unplanted:
            say(f'NOT PLANTED  {line}')
        sources = sorted({m.source for m in self.mutants})
        for source in sources:
            of = [final[i] for i, m in enumerate(self.mutants) if m.source == source]
            by_group = {}
            for verdict, group in of:
                if verdict == v.KILLED_VERDICT:
                    by_group[group] = by_group.get(group, 0) + 1
            count = lambda word: sum(1 for verdict, _ in of if verdict == word)  # noqa: E731
            by = ', '.join(f'{g} {n}' for g, n in sorted(by_group.items()))
            say(f'mutation_check: {source}: {len(of)} mutants, {count(v.KILLED_VERDICT)} killed'
                f'{f" ({by})" if by else ""}, {count(v.COST)} killed by a count of their cost, '
                f'{count(v.EQUIVALENT)} equivalent, {count(v.SAME)} building the same programs, '
                f'{count(v.UNBUILT)} not built, {count(v.SURVIVED)} survived')
        counts = {}
        for verdict, _ in final.values():
            counts[verdict] = counts.get(verdict, 0) + 1
        missed = counts.get(v.MISSED, 0) + len(self.unplanted)
        total = len(self.mutants)
        say(f'mutation_check: {total} mutants: {total - counts.get(v.MISSED, 0) - len(self.unplanted)} planted, '
            f'{counts.get(v.KILLED_VERDICT, 0)} killed, {counts.get(v.COST, 0)} killed by a count of their cost, '
            f'{counts.get(v.EQUIVALENT, 0)} equivalent, {counts.get(v.SAME, 0)} building the same programs, '
            f'{counts.get(v.UNBUILT, 0)} not built, {counts.get(v.SURVIVED, 0)} survived, '
            f'{counts.get(v.LISTED, 0)} listed as equivalent but told apart, {missed} not planted')
        if self.planted_twice:
            say(f'mutation_check: {len(self.planted_twice)} mutants killed only when built again from clean, and tested again:')
            for description in self.planted_twice:
                say(f'mutation_check:   {description}')
        ok = v.passes(counts, total, missed)
        if not ok:
            say('mutation_check: not every mutant was killed, or stands as an equivalent')
        return self.check_lists() and ok

    def check_lists(self):
        """The lists of equivalents and costs against what the build
        generates: an entry whose line stands in its file more than once
        names its number; one that a build which compiles its file no
        longer generates is stale; over every generated mutant,
        equivalents from which one group builds the same programs are one
        entry."""
        if not self.args.generated or self.args.only:
            return True
        ok = True
        for entry in self.listed.entries:
            source = entry.source
            times = 0 if entry.numbered else times_in(SOURCE_DIR / entry.file, entry.line)
            for key in entry.keys():
                shown = ' | '.join(key)
                if times > 1:
                    say(f'mutation_check: listed without its line\'s number, but the line stands {times} times in {entry.file}: {shown}')
                    ok = False
                elif key not in self.choice.made and source in self.choice.uncompiled:
                    say(f'mutation_check: not checked: no target of {self.build.dir} compiles {source}: {shown}')
                elif key not in self.choice.made:
                    say(f'mutation_check: listed, but no longer generated: {shown}')
                    ok = False
        if self.args.generated == 'all':
            same = {}
            for group, digest, name in sorted(self.equivalent_builds):
                same.setdefault((group, digest), set()).add(name)
            for (group, _), names in sorted(same.items()):
                if len(names) > 1:
                    say(f'mutation_check: equivalents from which {group} builds the same programs, to be one entry: '
                        f'{", ".join(sorted(names))}')
                    ok = False
        return ok


def misplaced(mutants):
    """The mutants written by hand whose line does not stand once in its
    file, each with how often it stands there."""
    times = [(m, times_in(SOURCE_DIR / m.source, m.line)) for m in mutants if m.number is None]
    return [not_once(mutant, n) for mutant, n in times if n != 1]


def arguments(argv):
    parser = argparse.ArgumentParser(prog='mutation_check.py')
    parser.add_argument('--only', action='append', default=[])
    parser.add_argument('--generated', type=lambda t: t if t == 'all' or re.fullmatch(r'[1-9][0-9]*', t)
                        else parser.error(f'--generated takes all or a number: {t}'))
    parser.add_argument('--changes', type=lambda t: int(t) if re.fullmatch(r'[1-9][0-9]*', t)
                        else parser.error(f'--changes takes a number: {t}'))
    parser.add_argument('--list', action='store_true')
    parser.add_argument('build_dir')
    args = parser.parse_args(argv)
    if args.changes and not (args.generated or '').isdigit():
        parser.error('--changes needs --generated N')
    return args


def main(argv):
    args = arguments(argv)
    # A generated input that kills a mutant is not made smaller: shrinking
    # runs the programs again and again, each run of a hanging one a timeout.
    os.environ['RC_PARAMS'] = (os.environ.get('RC_PARAMS', '') + ' noshrink=1').strip()
    try:
        check = Check(args)
        if args.list:
            for why, mutant in zip(check.why, check.mutants):
                say(f'{why}: {mutant.description}')
            # What planting would refuse, said now.
            refused = misplaced(check.mutants)
            for line in refused:
                say(f'NOT PLANTED  {line}')
            return 1 if refused else 0
        with tempfile.TemporaryDirectory() as work:
            check.plant_all(work)
            return 0 if check.report() else 1
    except (Stop, records.RecordError, selection.GitError, OSError) as error:
        status = error.args[1] if isinstance(error, Stop) and len(error.args) > 1 else 2
        said = str(error) if isinstance(error, OSError) else error.args[0]
        say(f'mutation_check: {said}', stream=sys.stderr)
        return status


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
