#!/usr/bin/env python3
"""Fails unless every command that the README, CONTRIBUTING.md and docs/
show in a shell block names what exists: each preset (--preset, of the kind
its command takes, as CMakePresets.json defines them), each file of the
sources (tests/, bench/, cmake/, man/, packaging/, docs/), and each build
target (--target) and program or test program of a build (build/bin/,
build/tests/, build/bench/) among those that the CMake files declare (so
that one left out for want of a package, MPFR say, still counts).

The README's own lines, and every line of the shell blocks of the rest,
are run as written by tests/ci/fresh_machine.py; this catches a name that
a later change left behind, wherever it is shown. A command shown in a
line of text (`cmake --workflow --preset coverage`, `tests/x.sh build`)
must also stand as a line of a shell block, where that run finds it.

    docs_commands_check.py SOURCE_DIR
    docs_commands_check.py --lines SOURCE_DIR DOC...

With --lines, it prints the lines of the documents' shell blocks alone,
each without its comment: the commands that fresh_machine.py runs.
"""

import json
import re
import sys
from pathlib import Path

DOCS = ('README.md', 'CONTRIBUTING.md', 'docs/*.md')
DECLARES = re.compile(r'^ *(?:add_executable|add_library|add_custom_target|add_program|add_process_test)'
                      r'\(([A-Za-z0-9_.-]+)', re.M)
TEXT_COMMAND = re.compile(r'((cmake|ctest|cpack|bash) |[A-Z_]+=[^ ]* [^ ]|(tests|bench|build[a-z-]*)/[^ ]+ [^ ])')


def commands_of(text):
    """The commands of a document's shell blocks, a line each, without a
    console's prompt or its output."""
    found, block = [], ''
    for line in text.split('\n'):
        if re.fullmatch(r'```(sh|console)', line):
            block = line
        elif line.startswith('```'):
            block = ''
        elif block == '```sh':
            found.append(line)
        elif block == '```console' and line.startswith('$ '):
            found.append(line[2:])
    return found


def without_comment(line):
    return re.sub(r'\s*# .*$', '', line)


def presets(source_dir):
    """The names of each kind of preset that CMakePresets.json defines."""
    defined = json.loads((source_dir / 'CMakePresets.json').read_text(encoding='utf-8'))
    return {kind: {p['name'] for p in defined.get(f'{kind}Presets', []) if not p.get('hidden')}
            for kind in ('configure', 'build', 'test', 'workflow')}


def declared_targets(source_dir):
    """The targets that the CMake files declare."""
    files = [p for p in source_dir.rglob('*') if (p.name == 'CMakeLists.txt' or p.suffix == '.cmake')
             and not p.relative_to(source_dir).parts[0].startswith('build')]
    return {name for path in files for name in DECLARES.findall(path.read_text(encoding='utf-8'))}


def preset_kind(words):
    """The kind of preset that a command's --preset names."""
    first = ' '.join(words[:2])
    if first == 'cmake --workflow':
        return 'workflow'
    if first == 'cmake --build':
        return 'build'
    return 'test' if first.startswith('ctest') else 'configure'


def problems_of(command, source_dir, defined, targets):
    """What a command names that does not exist; and how many names it
    holds."""
    words, problems, checked = command.split(), [], 0
    for index, word in enumerate(words):
        following = words[index + 1] if index + 1 < len(words) else ''
        if word == '--preset':
            checked += 1
            kind = preset_kind(words)
            if following not in defined[kind]:
                problems.append(f'no {kind} preset {following}')
        elif word == '--target':
            checked += 1
            if following not in targets:
                problems.append(f'no build target {following}')
        elif re.match(r'(tests|bench|cmake|man|packaging|docs)/|-DCMAKE_TOOLCHAIN_FILE=', word):
            checked += 1
            file = word.removeprefix('-DCMAKE_TOOLCHAIN_FILE=')
            if not (source_dir / file).exists():
                problems.append(f'no file {file}')
        elif re.match(r'build/(bin|tests|bench)/', word):
            checked += 1
            if word.rsplit('/', 1)[-1] not in targets:
                problems.append(f'no target makes {word}')
    return problems, checked


def text_commands(text):
    """The commands in a document's lines of text: a code span, joined
    where it breaks across lines, that starts with cmake, ctest, cpack,
    bash or a variable's setting, or is a script or program of the sources
    or of a build with its words after it."""
    outside, fence = [], False
    for line in text.split('\n'):
        if line.startswith('```'):
            fence = not fence
        elif not fence:
            outside.append(line)
    spans = [re.sub(' +', ' ', span) for span in re.findall(r'`([^`]+)`', ' '.join(outside))]
    return [span for span in spans if TEXT_COMMAND.match(span)]


def documents(source_dir, names=DOCS):
    return [path for name in names for path in sorted(source_dir.glob(name))]


def main(argv):
    if argv[:1] == ['--lines']:
        for doc in argv[2:]:
            for line in commands_of(Path(doc).read_text(encoding='utf-8')):
                print(without_comment(line))
        return 0
    source_dir = Path(argv[0])
    defined, targets = presets(source_dir), declared_targets(source_dir)
    docs = documents(source_dir)
    wrong, checked = [], 0
    for doc in docs:
        name = doc.relative_to(source_dir)
        for line in commands_of(doc.read_text(encoding='utf-8')):
            for command in re.split(r'&&|\|', line.split('#', 1)[0]):
                problems, count = problems_of(command, source_dir, defined, targets)
                checked += count
                wrong += [f'docs_commands_check: {name}: {problem}' for problem in problems]
    blocks = {without_comment(line) for doc in docs for line in commands_of(doc.read_text(encoding='utf-8'))}
    for doc in docs:
        for span in text_commands(doc.read_text(encoding='utf-8')):
            checked += 1
            if span not in blocks:
                wrong.append(f'docs_commands_check: {doc.relative_to(source_dir)}: '
                             f'a command in its text stands in no shell block: {span}')
    for line in wrong:
        print(line)
    if not wrong:
        print(f'docs_commands_check: the {checked} presets, targets, files and commands that the docs name exist')
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
