#!/usr/bin/env python3
"""Continuous integration, in phases, each of which prints its time; a
phase that fails is named at the end, after the matrix. Run by .ci/run,
from the top of the sources, once Python is there. docs/testing.md
("Continuous integration") says what each phase does and why.

    tests/ci/ci.py
"""

import fcntl
import os
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

# What the tests of the native build need, and what the sanitizers and
# coverage need besides; what the cross targets need, their toolchain files
# say.
NATIVE = ('cmake ninja-build g++ clang-tidy binutils libgtest-dev libmpfr-dev mandoc build-essential dpkg-dev '
          'debhelper lintian devscripts autopkgtest reprotest faketime sudo strace disorderfs fuse3 '
          'librapidcheck-dev gcovr python3-pyflakes shellcheck clang-format').split()
CLANG = ['clang', 'libclang-rt-dev', 'llvm']
# The lock that the package checks which install on this machine
# (tests/packages/autopkgtest_check.sh) take: dpkg would refuse them in the
# midst of another's install.
APT_LOCK = '/run/lock/consoleprograms-apt.lock'
# CI's own choice: the 2 GiB copy under emulation on armhf alone.
NOT_RUN = ['i386', r'i386\.filecopy_with_thirty_two_bits\.copies_a_file_over_2_gib',
           'a file over 2 GiB is copied under emulation on armhf alone, by the same code']
MATRIX_RUNS = ['native=build=build/junit-default.xml=default',
               'sanitize=build-sanitize=build-sanitize/junit-sanitize.xml=sanitize',
               'coverage=build-coverage=build-coverage/junit-ci-coverage.xml=ci-coverage',
               'native=build-ci=build-ci/junit-architectures.xml', 'native=build-ci=build-ci/junit-shipped.xml']


def say(line):
    print(f'ci: {line}', flush=True)


def run(*words, env=None):
    return subprocess.run(words, env=env, check=False).returncode == 0


def missing(packages):
    """The packages that dpkg does not hold installed."""
    return [p for p in packages if subprocess.run(
        ['dpkg-query', '-W', '-f=${Status}', p], capture_output=True, text=True,
        check=False).stdout != 'install ok installed']


def install(packages):
    return subprocess.run(['apt-get', 'install', '-y', '-qq', '--no-install-recommends', *packages],
                          stdout=subprocess.DEVNULL, check=False).returncode == 0


def cross_packages():
    """The packages of the cross targets that CI runs, and why CI runs none
    of the others, as their toolchain files say (cmake/targets.cmake)."""
    lines = subprocess.run(['cmake', '-P', 'cmake/targets.cmake'], capture_output=True, text=True,
                           check=True).stdout.split('\n')
    packages = set()
    for line in filter(None, lines):
        if line.startswith('#'):
            say(f'not run: {line.removeprefix("# ")}')
        else:
            packages.update(line.split()[1:])
    return sorted(packages)


class Background:
    """clang, then the cross compilers, Wine, musl and qemu, installed while
    the native build runs, holding the lock of the package checks."""

    def __init__(self, clang, cross):
        self.clang_ready, self.ok = threading.Event(), True
        self.thread = threading.Thread(target=self._install, args=(clang, cross))
        if clang or cross:
            say(f'installing in the background: {" ".join(clang + cross)}')
        self.thread.start()

    def _install(self, clang, cross):
        os.makedirs(os.path.dirname(APT_LOCK), exist_ok=True)
        try:
            with open(APT_LOCK, 'w') as lock:
                fcntl.flock(lock, fcntl.LOCK_EX)
                self.ok = not clang or install(clang)
                self.clang_ready.set()
                self.ok = self.ok and (not cross or install(cross))
        except OSError as error:
            say(f'the background install stopped: {error}')
            self.ok = False
        finally:
            self.clang_ready.set()


class Phases:
    def __init__(self):
        self.started, self.failed = time.monotonic(), []

    def phase(self, name, step):
        """Runs a phase, says how long it took; a phase that fails is named
        at the end, after the matrix, and fails CI there."""
        start = time.monotonic()
        ok = step()
        say(f'{name} took {time.monotonic() - start:.0f} s, {time.monotonic() - self.started:.0f} s in all')
        if not ok:
            self.failed.append(name)
        return ok


def cross_tests():
    """One CTest run after the other: each discovers the tests of the test
    programs that are newer than their lists, writing them in build-ci/."""
    words = ['ctest', '--test-dir', 'build-ci', '--output-on-failure', '--no-tests=error']
    shipped = run(*words, '-L', '^(windows|musl)$', '-LE', '^(process|terminal)$', '--output-junit',
                  'junit-shipped.xml')
    architectures = run(*words, '-L', '^architecture$', '-E', f'^({NOT_RUN[1]})$', '--output-junit',
                        'junit-architectures.xml')
    return shipped and architectures


def main():
    os.environ['DEBIAN_FRONTEND'] = 'noninteractive'
    phases = Phases()
    native, updated = missing(NATIVE), False
    if native:
        updated = run('apt-get', 'update', '-qq')
        say(f'installing: {" ".join(native)}')
        phases.phase('installing', lambda: install(native))
    clang, cross = missing(CLANG), missing(cross_packages())
    if not updated and (clang or cross):
        run('apt-get', 'update', '-qq')
    background = Background(clang, cross)

    # Every optional test dependency must be present here: none may be
    # skipped. Each run that a test runs again, a line (runner.h,
    # note_retry), into the file that the caller names (load_check.py) or a
    # new one; each passing test's slowest run, for the time limits.
    os.environ['REQUIRE_ALL_TESTS'] = '1'
    os.environ.setdefault('RUNNER_RETRY_LOG', tempfile.mkstemp()[1])
    os.environ['RUNNER_TIME_LOG'] = tempfile.mkstemp()[1]
    os.environ.setdefault('CTEST_PARALLEL_LEVEL', str(len(os.sched_getaffinity(0))))

    phases.phase('default workflow', lambda: run('cmake', '--workflow', '--preset', 'default'))
    if phases.phase('waiting for clang', lambda: background.clang_ready.wait() and background.ok):
        phases.phase('sanitize workflow', lambda: run('cmake', '--workflow', '--preset', 'sanitize'))
    if not phases.phase('waiting for the cross compilers', lambda: background.thread.join() or background.ok):
        say('the cross compilers, Wine, musl or qemu did not install')
        return 1
    phases.phase('cross builds', lambda: run('cmake', '--preset', 'ci') and run('cmake', '--build', '--preset', 'ci'))
    phases.phase('coverage workflow', lambda: run('cmake', '--workflow', '--preset', 'ci-coverage'))
    cross_ok = phases.phase('cross tests', cross_tests)
    # Its mutants fail tests on purpose, and slow them: no retry or time
    # of theirs counts.
    quiet = {k: v for k, v in os.environ.items() if k not in ('RUNNER_RETRY_LOG', 'RUNNER_TIME_LOG')}
    mutation_ok = phases.phase('mutation check', lambda: run(
        'tests/mutation/mutation_check.py', '--changes', '5', '--generated', '4', 'build-ci', env=quiet))

    matrix = subprocess.run(['tests/ci/ci_matrix.py', 'build/ci-matrix.txt', '--not-run', *NOT_RUN, *MATRIX_RUNS],
                            capture_output=True, text=True, check=False)
    for line in (matrix.stdout + matrix.stderr).split('\n')[:-1]:
        say(line)
    say('what each target did not run, and why: build/ci-matrix.txt')
    limits = subprocess.run(['tests/ci/time_limits.py', 'build-ci', os.environ['RUNNER_TIME_LOG'], '--expect',
                             'native', '--expect', 'qemu', '--expect', 'wine'], capture_output=True, text=True,
                            check=False)
    for line in (limits.stdout + limits.stderr).split('\n')[:-1]:
        say(line)

    retries = Path(os.environ['RUNNER_RETRY_LOG']).read_text().split('\n')[:-1]
    say(f'{len(retries)} runs run again by the tests{":" if retries else ""}')
    for line in retries:
        say(f'  {line}')
    if len(retries) > 3:
        say('more than 3 runs run again: a fault may hide behind them')
        return 1
    for name in phases.failed:
        say(f'failed: {name}')
    return 0 if not phases.failed and cross_ok and mutation_ok and matrix.returncode == 0 and \
        limits.returncode == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
