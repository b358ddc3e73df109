"""The lists of mutants that the mutation check reads: those written by
hand (hand_written_mutants), and the generated ones listed as equivalent
(equivalent_mutants) or for their cost (cost_mutants).

A list is records of lines "KEY: VALUE", the value verbatim to the end of
the line (a line of the programs as it stands, with no quoting), apart by
blank lines; lines starting with # are comments. A key that a list does
not take, a record without one that it needs, or a value that stands twice
where only one may, is refused with the file and line, not read past.
"""

from dataclasses import dataclass

from mutants import Mutant, parse_tests

HAND_WRITTEN = {'mutant': 1, 'file': 1, 'line': 1, 'becomes': 1, 'tests': 1}
LISTED = {'file': 1, 'line': 1, 'becomes': None, 'why': 1}


class ListError(Exception):
    pass


@dataclass(frozen=True)
class Entry:
    """A record of the equivalents or the costs: its FILE (FILE:NUMBER
    where the line stands in it more than once), its line, its mutants,
    why, and what names it in messages (the list and its place there)."""
    file: str
    line: str
    becomes: tuple
    why: str
    name: str

    @property
    def source(self):
        """The file, without the line's number."""
        return self.file.rsplit(':', 1)[0]

    @property
    def numbered(self):
        """Whether the entry names its line by its number."""
        return self.source != self.file

    def keys(self):
        return [(self.file, self.line, becomes) for becomes in self.becomes]


def records(text, path, keys):
    """The records of a list, each a dict of its keys' values (a list of
    them for a key that may stand more than once: None in KEYS), with the
    number of the line it starts on."""
    found, record, start = [], {}, None
    for number, line in enumerate(text.split('\n') + [''], 1):
        if line.startswith('#'):
            continue
        if not line:
            if record:
                found.append((start, _checked(record, path, start, keys)))
            record, start = {}, None
            continue
        key, colon, value = line.partition(': ')
        if not colon or key not in keys:
            raise ListError(f'{path}:{number}: not a line "KEY: VALUE" of {"/".join(keys)}: {line}')
        if keys[key] == 1 and key in record:
            raise ListError(f'{path}:{number}: a second "{key}" in one record')
        start = start or number
        if keys[key] is None:
            record.setdefault(key, []).append(value)
        else:
            record[key] = value
    return found


def _checked(record, path, start, keys):
    missing = [key for key in keys if key not in record]
    if missing:
        raise ListError(f'{path}:{start}: the record lacks {", ".join(missing)}')
    return record


def hand_written(text, path):
    """The mutants written by hand, in their order."""
    return [Mutant(r['file'], r['line'], r['becomes'], r['mutant'], parse_tests(r['tests']))
            for _, r in records(text, path, HAND_WRITTEN)]


def listed(text, path):
    """The entries of the equivalents or the costs, in their order."""
    name = path.rsplit('/', 1)[-1]
    return [Entry(r['file'], r['line'], tuple(r['becomes']), r['why'], f'{name}:{start}')
            for start, r in records(text, path, LISTED)]


class Listed:
    """The equivalents and the costs, as a mutant is looked up in them: by
    its file with the line's number first, then without it."""

    def __init__(self, equivalents, costs):
        self.entries = list(equivalents) + list(costs)
        self.equivalent, self.cost, self.entry = {}, {}, {}
        for kind, entries in ((self.equivalent, equivalents), (self.cost, costs)):
            for entry in entries:
                for key in entry.keys():
                    kind[key] = entry.why
                    self.entry[key] = entry

    def _find(self, table, mutant):
        return table.get(mutant.key(numbered=True), table.get(mutant.key()))

    def why_equivalent(self, mutant):
        return self._find(self.equivalent, mutant)

    def why_cost(self, mutant):
        return self._find(self.cost, mutant)

    def entry_of(self, mutant):
        return self._find(self.entry, mutant)
