"""The mutants that the mutation check generates: the standard operators,
applied to every line of the programs' sources, one place at a time.

A mutant's description is "FILE:NUMBER OPERATOR: TEXT", TEXT the line that
it makes without its indent (for a deleted statement, the line it deletes:
it is left an empty statement, so that the code around it still builds).
"""

import re
from dataclasses import dataclass


@dataclass(frozen=True)
class Mutant:
    """One mutant: its source (FILE, or FILE:NUMBER for a generated one,
    which is planted on that line), the line as it stands and as it
    becomes, what it does, and the tests that must kill it: alternatives
    tried in turn while it survives, each a list of words
    [TARGET/]TEST_PROGRAM=FILTER."""
    file: str
    line: str
    becomes: str
    description: str
    tests: tuple

    @property
    def source(self):
        """The file, without the line's number."""
        return self.file.rsplit(':', 1)[0]

    @property
    def number(self):
        """The line's number, where the mutant names it."""
        _, colon, number = self.file.rpartition(':')
        return int(number) if colon else None

    def key(self, numbered=False):
        """What names it among the listed mutants: its file, line and
        mutant (the file with the line's number, if NUMBERED)."""
        return (self.file if numbered else self.source, self.line, self.becomes)


def parse_tests(text):
    """The tests of a mutant, written as words apart by spaces and
    alternatives apart by " || "."""
    return tuple(tuple(alternative.split()) for alternative in text.split(' || '))


def format_tests(tests):
    return ' || '.join(' '.join(alternative) for alternative in tests)


PLUS_ONE = object()
# The operators: each a name, a regular expression and what a match
# becomes. They are tried on a line with its strings, characters and
# comments blanked out, so that they match code alone; a condition's
# negation and a deleted statement are operators of their own, below.
OPERATORS = (
    ('relation swapped', ' == ', ' != '),
    ('relation swapped', ' != ', ' == '),
    ('bound moved', ' < ', ' <= '),
    ('bound moved', ' <= ', ' < '),
    ('bound moved', ' > ', ' >= '),
    ('bound moved', ' >= ', ' > '),
    ('logic swapped', ' && ', ' || '),
    ('logic swapped', r' \|\| ', ' && '),
    ('constant moved', r'(^|[^0-9A-Za-z_.])(0|[1-9][0-9]*|0x[0-9A-Fa-f]+)([^0-9A-Za-z_.]|$)', PLUS_ONE),
    ('constant moved', r'(^|[^0-9A-Za-z_])true([^0-9A-Za-z_]|$)', 'false'),
    ('constant moved', r'(^|[^0-9A-Za-z_])false([^0-9A-Za-z_]|$)', 'true'),
)

# A line to leave alone (blank, a brace, a directive or a comment); an if or
# a while whose condition closes on its line (after an initializer, if it
# has one); a declaration.
PLAIN_LINE = re.compile(r'^\s*(#|$|[{}]|//)', re.ASCII)
CONDITION_LINE = re.compile(
    r'^(\s*(\}\s)?(else\s)?(if|while)\s\(([^;]*;\s)?)(.*)\)(\s\{)?$', re.ASCII)
DECLARATION = re.compile(
    r'^\s*(([A-Za-z_:]+)\s+)+(const\s*)?[*&]?\s*(const\s+)?[a-z_][a-z_0-9]*\s*(=|\[|\{|;)', re.ASCII)


def blanked(line):
    """The line with its strings and characters blanked out and a trailing
    comment cut off: a match in it stands where it stands in the line."""
    out, quote, i = [], '', 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == '\\':
                out.append('__')
                i += 2
                continue
            out.append(c if c == quote else '_')
            if c == quote:
                quote = ''
        elif c in '"\'':
            quote = c
            out.append(c)
        elif line.startswith('//', i):
            break
        else:
            out.append(c)
        i += 1
    return ''.join(out)


def _replacement(match, becomes):
    """What a match becomes, and the length of the line's text that it
    replaces (the context after a constant stays)."""
    if becomes is PLUS_ONE:
        value = match.group(2)
        moved = '0x%X' % (int(value, 16) + 1) if value.startswith('0x') else str(int(value) + 1)
        return match.group(1) + moved, len(match.group(1)) + len(value)
    if becomes in ('true', 'false'):
        return match.group(1) + becomes, len(match.group(0)) - len(match.group(2))
    return becomes, len(match.group(0))


def mutants_of_line(file, number, line, tests=()):
    """The mutants of line NUMBER of FILE, in the order of the operators."""
    code = blanked(line)
    if PLAIN_LINE.match(code):
        return []
    made = []

    def mutant(becomes, operator):
        shown = line if re.fullmatch(r'\s*;', becomes, re.ASCII) else becomes
        made.append(Mutant(f'{file}:{number}', line, becomes,
                           f'{file}:{number} {operator}: {shown.lstrip(" ")}', tests))

    for operator, pattern, becomes in OPERATORS:
        start = 0
        # Each search starts where the last match ended, and ^ matches there.
        while (match := re.search(pattern, code[start:])):
            text, length = _replacement(match, becomes)
            at = start + match.start()
            mutant(line[:at] + text + line[at + length:], operator)
            start = at + length
    condition = CONDITION_LINE.match(code)
    if condition:
        head, tail = condition.group(1), condition.group(7) or ''
        inner = line[len(head):len(line) - len(tail) - 1]
        mutant(f'{head}!({inner})){tail}', 'condition negated')
    # A statement deleted: a whole one on its line that declares nothing.
    if (re.search(r';\s*$', code, re.ASCII) and code.count('(') == code.count(')')
            and (re.match(r'\s*return', code, re.ASCII) or not DECLARATION.match(code))):
        indent = line[:len(line) - len(line.lstrip(' '))]
        mutant(indent + ';', 'statement deleted')
    return made


def mutants_of_source(file, text, tests=()):
    """Every mutant of a source, FILE its path from the top of the tree."""
    lines = text.split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    made = []
    for number, line in enumerate(lines, 1):
        made += mutants_of_line(file, number, line, tests)
    return made
