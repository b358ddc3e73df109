"""Which mutants a run of the mutation check plants: every one written by
hand; a sample of the generated ones, drawn by the commit; every generated
one that the last commits touched; or those that --only names.

Each choice is a function of what git tells, and a question that git cannot
answer stops the run (GitError): taken for "nothing changed", it would
plant too little and pass."""

import re
import subprocess

import mutant_lists


class GitError(Exception):
    pass


def cksum(data):
    """POSIX cksum's CRC of DATA (bytes), as cksum(1) prints it."""
    crc = 0
    for byte in data + _length_bytes(len(data)):
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc ^ 0xFFFFFFFF


def _length_bytes(length):
    out = b''
    while length:
        out += bytes([length & 0xFF])
        length >>= 8
    return out


def sample(mutants, commit, count):
    """The indexes of the COUNT mutants first in the order of a checksum of
    the commit and their description (ties by that line's bytes, as sort
    -n orders them)."""
    keyed = [(cksum(f'{commit} {mutant.description}'.encode('utf-8', 'surrogateescape')), index)
             for index, mutant in enumerate(mutants)]
    keyed.sort(key=lambda pair: (pair[0], f'{pair[0]} {pair[1]}'))
    return [index for _, index in keyed[:count]]


def changed_line_numbers(diff):
    """The numbers of the lines that a diff (git diff -U0) adds or changes,
    in the file as it stands."""
    numbers = set()
    for match in re.finditer(r'^@@ [^+]*\+(\d+)(?:,(\d+))? @@', diff, re.M):
        start, length = int(match.group(1)), int(match.group(2) or 1)
        numbers.update(range(start, start + length))
    return numbers


def touched(mutants, chosen, changed_lines, changed_entries, listed):
    """The indexes of the mutants, not CHOSEN already, that the change
    touched: on a line that it changed (CHANGED_LINES: file to numbers), or
    listed in an entry that it added or changed."""
    lines_of_changed_entries = {entry.line for entry in changed_entries}
    found = []
    for index, mutant in enumerate(mutants):
        if index in chosen:
            continue
        if (mutant.number in changed_lines.get(mutant.source, ())
                or (listed.entry_of(mutant) is not None and mutant.line in lines_of_changed_entries)):
            found.append(index)
    return found


def only(descriptions, texts):
    """The indexes of the descriptions that hold any of TEXTS."""
    return [index for index, description in enumerate(descriptions)
            if any(text in description for text in texts)]


class Git:
    """What the mutation check asks git, each question answered or
    stopped."""

    def __init__(self, source_dir):
        self.source_dir = source_dir

    def _run(self, *words, what):
        run = subprocess.run(['git', '-C', str(self.source_dir), *words], capture_output=True, check=False)
        if run.returncode != 0:
            raise GitError(f'git cannot tell {what}: {run.stderr.decode(errors="replace").strip()}')
        return run.stdout.decode('utf-8', 'surrogateescape')

    def has_history(self):
        return self._run('rev-parse', '--is-inside-work-tree', what='whether it is a repository').strip() == 'true'

    def commit(self):
        return self._run('rev-parse', 'HEAD', what='the commit that draws the sample').strip()

    def base(self, changes):
        """The commit CHANGES back, or the empty tree where the history is
        shorter."""
        self._run('rev-parse', '--verify', 'HEAD', what='the history')
        run = subprocess.run(['git', '-C', str(self.source_dir), 'rev-parse', '-q', '--verify',
                              f'HEAD~{changes}^{{commit}}'], capture_output=True, text=True, check=False)
        if run.returncode == 0:
            return run.stdout.strip()
        if run.returncode == 1 and not run.stderr.strip():
            return self._run('hash-object', '-t', 'tree', '/dev/null', what='the empty tree').strip()
        raise GitError(f'git cannot tell the commit {changes} back: {run.stderr.strip()}')

    def changed_lines(self, base, path):
        return changed_line_numbers(self._run('diff', '-U0', base, '--', path, what=f'what changed in {path}'))

    def file_at(self, base, path):
        """A file as BASE had it, or None where it had none."""
        listing = self._run('ls-tree', base, '--', path, what=f'whether {base} holds {path}')
        if not listing.strip():
            return None
        return self._run('show', f'{base}:{path}', what=f'{path} as {base} had it')


# The lists as they stood before they were data files: bash arrays of four
# words an entry (file, line, its mutants a line each, why) in one script.
SHELL_LISTS = {'equivalent_mutants': 'equivalents', 'cost_mutants': 'costs'}
SHELL_FILE = 'tests/mutation/equivalent_faults.sh'


def entries_before(git, base, name):
    """The entries of a list (equivalent_mutants or cost_mutants) as BASE
    had them, in either form; none where it had no such list."""
    path = f'tests/mutation/{name}'
    text = git.file_at(base, path)
    if text is not None:
        return mutant_lists.listed(text, f'{base[:12]}:{path}')
    text = git.file_at(base, SHELL_FILE)
    return [] if text is None else shell_entries(text, SHELL_LISTS[name], f'{base[:12]}:{SHELL_FILE}')


def shell_entries(text, array, name):
    """The entries of the bash array ARRAY that the script TEXT sets."""
    script = (f'. /dev/stdin >/dev/null 2>&1 || exit 1; for ((i = 0; i + 4 <= ${{#{array}[@]}}; i += 4)); '
              f'do printf "%s\\0" "${{{array}[@]:i:4}}"; done')
    run = subprocess.run(['bash', '-c', script], input=text.encode('utf-8', 'surrogateescape'),
                         capture_output=True, check=False)
    if run.returncode != 0:
        raise GitError(f'bash cannot read the list {array} of {name}: {run.stderr.decode(errors="replace").strip()}')
    words = run.stdout.decode('utf-8', 'surrogateescape').split('\0')[:-1]
    return [mutant_lists.Entry(words[i], words[i + 1], tuple(words[i + 2].split('\n')), words[i + 3],
                               f'{name}:{i // 4}') for i in range(0, len(words), 4)]


def changed_entries(now, before):
    """The entries of NOW that BEFORE did not hold as they stand."""
    held = {(entry.file, entry.line, entry.becomes, entry.why) for entry in before}
    return [entry for entry in now if (entry.file, entry.line, entry.becomes, entry.why) not in held]
