"""What the docs checks decide, as tables: a message's pattern, a page's
tags, a document's paragraphs and limits, and the commands it shows."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import docs_check  # noqa: E402
import docs_commands_check  # noqa: E402


class messages(unittest.TestCase):
    def test_a_literal_stands_for_the_messages_it_writes(self):
        rows = [
            # (the literal, a quote, whether it matches)
            ('filecopy: %s: %s', 'filecopy: out: No space left on device', True),
            ('filecopy: %s: %s', 'filecopy: out: cannot remove it again: cause', False),
            ('filecopy: %s: cannot remove it again: %s', 'filecopy: out: cannot remove it again: cause', True),
            ('Copied %lld bytes.', 'Copied 12 bytes.', True),
            ('%.*s is long', 'a:b is long', True),
            ('%.*s is long', 'a: b is long', False),
            # The rest of a literal is its text, not a pattern.
            ('Bad (b) [c]?', 'Bad (b) [c]?', True),
            ('Bad (b) [c]?', 'Bad b c', False),
        ]
        for literal, quote, matches in rows:
            with self.subTest(literal=literal, quote=quote):
                self.assertEqual(bool(docs_check.message_pattern(literal).fullmatch(quote)), matches)

    def test_conversions_alone_are_no_message(self):
        for literal in ('%d', '%5.2f %s', '[%c]', 'ab %s'):
            with self.subTest(literal=literal):
                self.assertIsNone(docs_check.message_pattern(literal))

    def test_literals_of_a_source(self):
        source = 'say("one: %s\\n", x); std::perror("two");\nchar c = \'"\';'
        self.assertEqual(docs_check.literals(source), ['one: %s', 'two', 'two: %s'])


class pages_and_paragraphs(unittest.TestCase):
    def test_a_paragraph_is_read_whole(self):
        rows = [
            ('a\nb\n\nc', [(1, 'a b'), (4, 'c')]),
            ('- item\n  goes on\n', [(1, '- item goes on')]),
            ('.TH X\nword\n.PP\nmore\n  text', [(2, 'word'), (4, 'more text')]),
            ('', []),
        ]
        for text, found in rows:
            with self.subTest(text=text):
                self.assertEqual(docs_check.paragraphs(text), found)

    def test_a_limit_is_read_across_a_line_break(self):
        rows = [
            ('names\nlonger than 63 bytes', [(1, 63)]),
            ('at most 63 and since its first 64', [(1, 63), (1, 64)]),
            ('around\n  12\n\nits first 5', [(1, 12), (4, 5)]),
            ('63 bytes at most', []),
        ]
        for text, found in rows:
            with self.subTest(text=text):
                self.assertEqual(docs_check.limits_given(text), found)

    def test_the_tags_of_a_diagnostics_list(self):
        lines = ['DIAGNOSTICS', '     Lead-in to a list:', '', '     filecopy: %s: tag', '',
                 '     filecopy: second', '           its text', '     not after a blank', '', '     last tag',
                 'EXIT STATUS']
        self.assertEqual(docs_check.diagnostics_tags(lines), ['filecopy: %s: tag', 'filecopy: second'])

    def test_a_quote_with_an_ellipsis_ends_in_a_cause(self):
        text = 'It says `filecopy: out: …` or `charecho: read error: x`, not `cat: y`.'
        self.assertEqual(docs_check.quoted(text, ['filecopy', 'charecho']),
                         ['filecopy: out: cause', 'charecho: read error: x'])


class commands(unittest.TestCase):
    def test_the_commands_of_shell_blocks(self):
        text = '```sh\na\nb # c\n```\n```console\n$ d\noutput\n```\n```text\ne\n```\nf'
        self.assertEqual(docs_commands_check.commands_of(text), ['a', 'b # c', 'd'])

    def test_a_preset_of_the_kind_its_command_takes(self):
        rows = [('cmake --workflow --preset x', 'workflow'), ('cmake --build --preset x', 'build'),
                ('ctest --preset x', 'test'), ('cmake --preset x', 'configure')]
        for command, kind in rows:
            with self.subTest(command=command):
                self.assertEqual(docs_commands_check.preset_kind(command.split()), kind)

    def test_what_a_command_names_must_exist(self):
        defined = {'configure': {'default'}, 'build': {'default'}, 'test': set(), 'workflow': {'faults'}}
        source_dir = Path(__file__).resolve().parents[2]
        rows = [
            ('cmake --workflow --preset faults', [], 1),
            ('cmake --workflow --preset fault', ['no workflow preset fault'], 1),
            ('ctest --preset default', ['no test preset default'], 1),
            ('cmake --build build --target bench', [], 1),
            ('cmake --build build --target benches', ['no build target benches'], 1),
            ('tests/docs/docs_check.py . x', [], 1),
            ('tests/docs/no_such.py', ['no file tests/docs/no_such.py'], 1),
            ('build/tests/filecopy_test --gtest_list_tests', [], 1),
            ('build/bin/nothing', ['no target makes build/bin/nothing'], 1),
            ('echo hello', [], 0),
        ]
        for command, problems, checked in rows:
            with self.subTest(command=command):
                self.assertEqual(docs_commands_check.problems_of(command, source_dir, defined,
                                                                 {'bench', 'filecopy_test'}), (problems, checked))

    def test_a_command_in_the_text(self):
        text = 'Run `cmake --workflow\n--preset  x` or `tests/a.sh build`, not `tests/a.sh` or `x`.\n```sh\n`ctest y`\n```'
        self.assertEqual(docs_commands_check.text_commands(text), ['cmake --workflow --preset x', 'tests/a.sh build'])


if __name__ == '__main__':
    unittest.main()
