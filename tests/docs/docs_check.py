#!/usr/bin/env python3
"""Fails unless every message that the pages and the docs quote is one that
a program writes, and every name limit that they give is filecopy's.

The quotes: each line of a page's DIAGNOSTICS list (its words as mandoc
shows them, the names in it taken for whatever the program puts there),
each diagnostic that a page's EXAMPLES show (a line that begins with a
program's name and a colon), and each diagnostic quoted in the README or
docs/ ("`filecopy: ...`", an ellipsis at its end standing for the rest).
Each must match a message of the programs' sources whole: a string literal
of words, whose conversions (%s, %d, %.*s) stand for any text without a
colon and a blank, so that "filecopy: %s: %s" stands for no message with
more fields than two; perror's with its cause after it. Each paragraph is
read whole, across its line breaks and the indent of a list's continued
line. A message reworded in the program alone fails here.

    docs_check.py SOURCE_DIR PROGRAMS_FILE PROGRAM_SOURCE...
"""

import re
import subprocess
import sys
from pathlib import Path

CONVERSION = r'%[-+ #0-9.*]*[a-z]*[sd]'
LIMIT_PHRASE = re.compile(r'(longer than|at most|around|its first|since its first) ([0-9]+)')


def literals(text):
    """The texts of a source's string literals (a trailing \\n cut), and
    perror's with its cause after it."""
    found = []
    for line in text.split('\n'):
        found += [literal[1:-1].removesuffix('\\n') for literal in re.findall(r'"[^"]*"', line)]
        found += [f'{what}: %s' for what in re.findall(r'perror\("([^"]*)"\)', line)]
    return found


def message_pattern(literal):
    """A literal as the pattern of the messages that it writes, or None for
    one of conversions alone (a format of the tour), which would match any
    text."""
    if not re.search(r'[A-Za-z]{3}', re.sub(r'%[-+ #0-9.*]*[a-zA-Z]+', '', literal)):
        return None
    return re.compile('(?:[^:]|:[^ ])+'.join(re.escape(part) for part in re.split(CONVERSION, literal)))


def paragraphs(text):
    """A document's paragraphs, each with the number of the line it starts
    on, read whole: a blank line ends one, and in a page a macro line too;
    a continued line joins it without its indent."""
    found, start, joined = [], 0, ''
    for number, line in enumerate(text.split('\n'), 1):
        if line == '' or line.startswith('.'):
            if joined:
                found.append((start, joined))
            joined = ''
            continue
        if joined:
            joined += ' ' + line.lstrip(' \t')
        else:
            start, joined = number, line
    if joined:
        found.append((start, joined))
    return found


def section(page, name):
    """The lines of a section of a page as mandoc shows it, from its
    heading to the next heading, both in."""
    lines, inside = [], False
    for line in page.split('\n'):
        if line.startswith(name):
            inside = True
        elif inside and re.match('[A-Z]', line):
            lines.append(line)
            break
        if inside:
            lines.append(line)
    return lines


def diagnostics_tags(lines):
    """The tags of a DIAGNOSTICS list: a line of the list's indent after a
    blank line, followed by a blank line or the tag's text, and no lead-in
    to a list (which ends with a colon)."""
    tags, tag, previous = [], '', ''
    for line in lines:
        if previous == '' and re.match(r'     [^ \t]', line) and not line.endswith(':'):
            tag = previous = line
            continue
        if tag and (line == '' or line.startswith('      ')):
            tags.append(tag.lstrip(' '))
        tag, previous = '', line
    return tags


def quoted(text, programs):
    """The diagnostics that a document quotes in code spans."""
    names = '|'.join(map(re.escape, programs))
    found = []
    for start, paragraph in paragraphs(text):
        for quote in re.findall(rf'`((?:{names}): [^`]*)`', paragraph):
            found.append(quote.removesuffix('…') + 'cause' if quote.endswith('…') else quote)
    return found


def limits_given(text):
    """The name limits that a document gives: (line, number) pairs."""
    return [(start, int(match.group(2))) for start, paragraph in paragraphs(text)
            for match in LIMIT_PHRASE.finditer(paragraph)]


def shown(page_path):
    run = subprocess.run(['mandoc', '-T', 'ascii', str(page_path)], capture_output=True, text=True, check=False)
    if run.returncode != 0:
        raise SystemExit(f'docs_check: mandoc cannot show {page_path}: {run.stderr.strip()}')
    return re.sub('.\b', '', run.stdout)


def main(argv):
    source_dir, programs = Path(argv[0]), Path(argv[1]).read_text().split()
    sources = [Path(path).read_text(encoding='utf-8') for path in argv[2:]]
    patterns = [p for p in map(message_pattern, sorted({lit for text in sources for lit in literals(text)})) if p]
    wrong, checked = [], 0

    def check(where, quote):
        nonlocal checked
        checked += 1
        if not any(pattern.fullmatch(quote) for pattern in patterns):
            wrong.append(f'docs_check: {where} quotes a message that no program writes: {quote}')

    for program in programs:
        page = shown(source_dir / 'man' / f'{program}.1')
        for tag in diagnostics_tags(section(page, 'DIAGNOSTICS')):
            check(f'man/{program}.1', tag)
        names = '|'.join(map(re.escape, programs))
        for line in section(page, 'EXAMPLES'):
            if re.match(rf'(?:{names}): ', line.lstrip(' ')):
                check(f'man/{program}.1 (EXAMPLES)', line.lstrip(' '))
    docs = [source_dir / 'README.md', *sorted((source_dir / 'docs').glob('*.md'))]
    for doc in docs:
        for quote in quoted(doc.read_text(encoding='utf-8'), programs):
            check(doc.relative_to(source_dir), quote)

    limit = {int(n) for text in sources for n in re.findall(r'^#define NAME_LIMIT ([0-9]+)$', text, re.M)}
    if len(limit) != 1:
        print("docs_check: no one NAME_LIMIT in the programs' sources")
        return 1
    [limit] = limit
    for doc in [source_dir / 'man' / 'filecopy.1', *docs]:
        for line, number in limits_given(doc.read_text(encoding='utf-8')):
            checked += 1
            if number != limit:
                wrong.append(f"docs_check: {doc.relative_to(source_dir)}:{line} gives the name limit as {number}; "
                             f"filecopy's is {limit}")
    for line in wrong:
        print(line)
    if not wrong:
        print(f"docs_check: the {checked} messages and name limits that the pages and docs quote are the programs' own")
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
