#!/usr/bin/env python3
"""The README and CI as a fresh machine meets them, on each Debian release
that the README names (Debian 12 "bookworm", Debian 13 "trixie").

For each release, minimal systems made with mmdebstrap (the apt variant,
with git and ca-certificates), entered by chroot as root, with no LANG and
"/" no mount point, the project cloned into each:

- readme: the README's lines as written: the first install line, the quick
  start's demo (which must configure without a warning and show what each
  program wrote), the tests' install line and the quick start's tests, the
  install into ~/.local and its removal, then the .tar.gz made, and the
  .deb built as Debian builds it, installed, read with man and removed;
- ci: first, untimed, what every machine that CI runs on has (g++,
  clang++, CMake, Ninja, GoogleTest, Google Benchmark, valgrind,
  clang-format, clang-tidy), then .ci/run with no terminal, standard input
  from /dev/null;
- docs (run only when named): after the README's install lines and every
  package of its table of further uses, each line of the shell blocks of
  docs/ and CONTRIBUTING.md as written, in their order, a line shown twice
  run once; the package that a line verifies is first made in a clone of
  its own at another path. A line that runs this script is not run within
  it, and says so.

Each step's status and time are printed; everything made is unmounted and
removed at the end, also when interrupted. Not part of CI: it needs root,
mmdebstrap (Debian package mmdebstrap) and the Debian archive, and takes
about a quarter of an hour a release on two cores (the docs, which run
every workflow and the full check against MPFR, about an hour and a half).

    tests/ci/fresh_machine.py [bookworm] [trixie] [readme] [ci] [docs]

With a release, only that release; with readme, ci or docs, only that
system (readme and ci where none is named).
"""

import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
RELEASES, PARTS = ('bookworm', 'trixie'), ('readme', 'ci', 'docs')
CI_MACHINE = ('g++ clang cmake ninja-build libgtest-dev libbenchmark-dev valgrind clang-format clang-tidy')


def readme_lines():
    """The README's lines, each without a comment after it."""
    text = (SOURCE_DIR / 'README.md').read_text(encoding='utf-8')
    return [re.sub(r'\s*# .*$', '', line) for line in text.split('\n')]


def first_line(pattern):
    """The README's first line that the pattern matches whole."""
    for line in readme_lines():
        if re.fullmatch(pattern, line):
            return line
    raise SystemExit(f'fresh_machine: no line of the README is {pattern}')


def further_packages():
    """The packages of the README's table of further uses."""
    text = (SOURCE_DIR / 'README.md').read_text(encoding='utf-8').split('\n')
    start = text.index('| to run | add |')
    packages = []
    for row in text[start + 2:]:
        if not row:
            break
        found = re.match(r'[^`]*`([^`]+)`', row.split('|')[2])
        if found:
            packages.append(found.group(1))
    return packages


class Machine:
    def __init__(self, work):
        self.work, self.mounts, self.failed = Path(work), [], False

    def step(self, name, command):
        """Runs a step with its output into NAME.log; prints its status and
        time, and on failure the log's end. Whether it passed."""
        start = time.monotonic()
        log = self.work / f'{name}.log'
        with open(log, 'wb') as out:
            passed = command(out) == 0
        print(f'{name:<40} {"passed" if passed else "FAILED"}  {time.monotonic() - start:4.0f} s', flush=True)
        if not passed:
            print('\n'.join(log.read_text(errors='replace').split('\n')[-31:]), flush=True)
            self.failed = True
        return passed

    def run(self, out, *words):
        return subprocess.run(words, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                              check=False).returncode

    def make_base(self, release, out):
        return self.run(out, 'mmdebstrap', '--variant=apt', '--include=git,ca-certificates', release,
                        str(self.work / f'base-{release}'))

    def make_system(self, release, name, out):
        """A system of its own: a copy of the base, with what it needs
        mounted and the project cloned into /root/consoleprograms."""
        root = self.work / name
        if self.run(out, 'cp', '-a', str(self.work / f'base-{release}'), str(root)):
            return 1
        for kind, folder in (('proc', 'proc'), ('sys', 'sys'), ('dev', 'dev')):
            words = ['mount', '-t', 'proc', 'proc'] if kind == 'proc' else ['mount', '--rbind', f'/{folder}']
            if self.run(out, *words, str(root / folder)):
                return 1
            self.mounts.append(root / folder)
            if kind != 'proc' and self.run(out, 'mount', '--make-rslave', str(root / folder)):
                return 1
        shutil.copy('/etc/resolv.conf', root / 'etc' / 'resolv.conf')
        return self.run(out, 'git', 'clone', '-q', str(SOURCE_DIR), str(root / 'root' / 'consoleprograms'))

    def inside(self, name, line):
        """A step's command: a line of shell run in a system, in the
        project's folder, as a new login there would (root, no LANG, no
        terminal)."""
        return lambda out: self.run(out, 'setsid', '-w', 'chroot', str(self.work / name), '/usr/bin/env', '-i',
                                    'PATH=/usr/sbin:/usr/bin:/sbin:/bin', 'HOME=/root', '/bin/bash', '-c',
                                    f'cd /root/consoleprograms && {line}')

    def readme_line(self, name, line):
        """A line of the README, run as written: it must be there, on a
        line of its own but for a comment after it."""
        def command(out):
            if line not in readme_lines():
                out.write(f'not in the README: {line}\n'.encode())
                return 1
            return self.inside(name, line)(out)
        return command

    def demo(self, name):
        def command(out):
            with tempfile.TemporaryFile() as shown:
                status = self.readme_line(name, 'cmake --workflow --preset demo')(shown)
                shown.seek(0)
                text = shown.read()
            out.write(text)
            if b'CMake Warning' in text:
                out.write(b'the demo configured with warnings\n')
                return 1
            # Each program's run shows what it wrote, the last one's too.
            if not re.search(rb'^Cube it to get 274.62', text, re.M) or not re.search(rb'^A file to copy,', text, re.M):
                out.write(b'the demo did not show what the programs wrote\n')
                return 1
            return status
        return command

    def readme(self, release):
        name = f'readme-{release}'
        if not self.step(f'make_the_readme_system_{release}', lambda out: self.make_system(release, name, out)):
            return
        line = lambda words: self.readme_line(name, words)  # noqa: E731
        steps = [
            ('readme_install_line', line(first_line(r'apt-get update && apt-get install -y cmake ninja-build g\+\+'))),
            ('readme_demo', self.demo(name)),
            ('readme_tests_install_line', line(first_line(r'apt-get update && apt-get install -y .*libgtest-dev.*'))),
            ('readme_tests', line('cmake --workflow --preset default')),
            ('readme_install', line('cmake --install build --prefix ~/.local --strip')),
            ('readme_installed', self.inside(
                name, 'test -x ~/.local/bin/filecopy && test -f ~/.local/share/man/man1/filecopy.1.gz')),
            ('readme_uninstall', line(first_line(r'cd ~/.local && rm .*'))),
            ('readme_uninstalled', self.inside(name, '! find ~/.local -type f | grep .')),
            ('readme_packages', line('cpack --config build/CPackConfig.cmake -B build/packages')),
            ('readme_deb_build_deps', line('apt-get build-dep -y ./')),
            ('readme_deb_build', line('dpkg-buildpackage -us -uc -b')),
            ('readme_deb_install', line('apt-get install -y ../consoleprograms_1.0.0_amd64.deb')),
            ('readme_man_install_line', line('apt-get install -y man-db')),
            ('readme_man', self.inside(name, "man filecopy | grep -q 'ask for two file names'")),
            ('readme_deb_remove', line('apt-get remove -y consoleprograms')),
        ]
        for step_name, command in steps:
            self.step(step_name, command)

    def ci(self, release):
        name = f'ci-{release}'
        if not self.step(f'make_the_ci_system_{release}', lambda out: self.make_system(release, name, out)):
            return
        tools = (f'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq {CI_MACHINE}')
        if self.step('ci_machine_tools', self.inside(name, tools)):
            self.step('ci', self.inside(name, 'CI=true bash .ci/run'))
        log = self.work / 'ci.log'
        if log.exists():
            for shown in log.read_text(errors='replace').split('\n'):
                if re.match(r'(ci: |mutation_check: |[0-9]+% tests passed|(lines|functions|branches): )', shown):
                    print(shown)

    def docs(self, release):
        name = f'docs-{release}'
        if not self.step(f'make_the_docs_system_{release}', lambda out: self.make_system(release, name, out)):
            return
        tests_line = first_line(r'apt-get update && apt-get install -y .*libgtest-dev.*')
        verify = ('git clone -q . /root/elsewhere && cd /root/elsewhere && apt-get build-dep -y ./ >/dev/null && '
                  'dpkg-buildpackage -us -uc -b >/dev/null && cp ../consoleprograms_1.0.0_amd64.deb /root/verified.deb')
        if self.step('docs_install_lines', self.inside(name, f'{tests_line} {" ".join(further_packages())}')):
            self.step('docs_package_to_verify', self.inside(name, verify))
        lines = subprocess.run([str(SOURCE_DIR / 'tests/docs/docs_commands_check.py'), '--lines', str(SOURCE_DIR),
                                *map(str, sorted((SOURCE_DIR / 'docs').glob('*.md'))),
                                str(SOURCE_DIR / 'CONTRIBUTING.md')],
                               capture_output=True, text=True, check=True).stdout.split('\n')[:-1]
        seen = set()
        for number, line in enumerate(lines, 1):
            if line in seen:
                print(f'{f"docs_{number}":<40} ran above: {line}')
            elif line.startswith('tests/ci/fresh_machine.py'):
                print(f'{f"docs_{number}":<40} not run: this script, run from the host as root: {line}')
            else:
                print(f'docs_{number}: {line}')
                self.step(f'docs_{number}', self.inside(name, line))
            seen.add(line)

    def cleanup(self):
        for mount in reversed(self.mounts):
            if subprocess.run(['umount', '-R', str(mount)], capture_output=True, check=False).returncode:
                subprocess.run(['umount', '-lR', str(mount)], capture_output=True, check=False)
        subprocess.run(['rm', '-rf', '--one-file-system', str(self.work)], check=False)


def main(argv):
    wrong = [word for word in argv if word not in RELEASES + PARTS]
    if wrong:
        print(f'usage: {sys.argv[0]} [bookworm] [trixie] [readme] [ci] [docs]', file=sys.stderr)
        return 2
    releases = [word for word in argv if word in RELEASES] or list(RELEASES)
    parts = [word for word in argv if word in PARTS] or ['readme', 'ci']
    machine = Machine(tempfile.mkdtemp(prefix='fresh_machine.', dir='/var/tmp'))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(130))
    try:
        for release in releases:
            print(f'== {release}', flush=True)
            if not machine.step(f'make_{release}', lambda out: machine.make_base(release, out)):
                continue
            for part in PARTS:
                if part in parts:
                    getattr(machine, part)(release)
    except KeyboardInterrupt:
        return 130
    finally:
        machine.cleanup()
    return 1 if machine.failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
