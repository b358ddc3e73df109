"""What the mutation check decides, as tables: how a line is cut into
generated mutants, how the lists are read, which mutants a commit plants,
and a mutant's verdict from its outcome."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import mutant_lists  # noqa: E402
import selection  # noqa: E402
import verdicts as v  # noqa: E402
from mutants import Mutant, blanked, mutants_of_line, mutants_of_source, parse_tests  # noqa: E402


class cuts_a_line_into_mutants(unittest.TestCase):
    def test_each_operator_at_each_place(self):
        rows = [
            # (the line, what each of its mutants makes of it, in order)
            ('    if (a == 0x1F && !done) {', [
                ('relation swapped', '    if (a != 0x1F && !done) {'),
                ('logic swapped', '    if (a == 0x1F || !done) {'),
                ('constant moved', '    if (a == 0x20 && !done) {'),
                ('condition negated', '    if (!(a == 0x1F && !done)) {')]),
            ('    while (i <= n || j > 9)', [
                ('bound moved', '    while (i < n || j > 9)'),
                ('bound moved', '    while (i <= n || j >= 9)'),
                ('logic swapped', '    while (i <= n && j > 9)'),
                ('constant moved', '    while (i <= n || j > 10)'),
                ('condition negated', '    while (!(i <= n || j > 9))')]),
            # Every place of an operator, one at a time.
            ('x = y ? 1 : 0;', [
                ('constant moved', 'x = y ? 2 : 0;'),
                ('constant moved', 'x = y ? 1 : 1;'),
                ('statement deleted', ';')]),
            # An initializer stays out of the negated condition.
            ('    if (int const e = f(); e != 0)', [
                ('relation swapped', '    if (int const e = f(); e == 0)'),
                ('constant moved', '    if (int const e = f(); e != 1)'),
                ('condition negated', '    if (int const e = f(); !(e != 0))')]),
            # Code alone: not in a string, a character or a comment.
            ('    x = f("a == 1", \'0\'); // b != 2', [('statement deleted', '    ;')]),
            # An escaped quote leaves its string open.
            ('    char s[] = "\\" == 0";', []),
            # A declaration is not deleted; a return is.
            ('    bool done = false;', [('constant moved', '    bool done = true;')]),
            ('    return true;', [('constant moved', '    return false;'), ('statement deleted', '    ;')]),
            # A name or a number with a dot in it is no constant.
            ('    v2 = 6.5f;', [('statement deleted', '    ;')]),
            # Lines left alone.
            ('', []), ('    }', []), ('#include <cstdio>', []), ('    // x == 0;', []), ('} else if (a < b)', []),
            # A call that goes on to the next line is not a statement.
            ('    f(a,', []),
        ]
        for line, expected in rows:
            with self.subTest(line=line):
                made = mutants_of_line('f.cpp', 7, line)
                self.assertEqual([(m.description.split(' ', 1)[1].split(':')[0], m.becomes) for m in made], expected)

    def test_a_mutant_is_described_by_the_line_it_makes(self):
        rows = [
            # (the line, the description of its first mutant)
            ('        if (errno == 0)', 'f.cpp:7 relation swapped: if (errno != 0)'),
            ('    errno = 0;', 'f.cpp:7 constant moved: errno = 1;'),
            # A deleted statement, by the line it deletes.
            ('    fclose(f);', 'f.cpp:7 statement deleted: fclose(f);'),
        ]
        for line, description in rows:
            with self.subTest(line=line):
                self.assertEqual(mutants_of_line('f.cpp', 7, line)[0].description, description)

    def test_blanking_keeps_every_place(self):
        rows = [
            ('a("x == y") == b', 'a("______") == b'),
            ("c = '\\'';", "c = '__';"),
            ('d; // e == f', 'd; '),
            ('g = "//" + h;', 'g = "__" + h;'),
        ]
        for line, code in rows:
            with self.subTest(line=line):
                self.assertEqual(blanked(line), code)

    def test_a_source_numbers_its_lines(self):
        made = mutants_of_source('s.cpp', 'int main() {\n    return 0;\n}\n', (('t=*',),))
        self.assertEqual([(m.file, m.number, m.becomes) for m in made],
                         [('s.cpp:2', 2, '    return 1;'), ('s.cpp:2', 2, '    ;')])
        self.assertEqual(made[0].tests, (('t=*',),))


RECORD = '''# a comment
mutant: it does wrong
file: a/b.cpp
line:     x = 1;
becomes:     x = 2;
tests: b_test=* || win64/b_test=*suite*
'''


class reads_the_lists(unittest.TestCase):
    def test_a_record_is_read_verbatim(self):
        [mutant] = mutant_lists.hand_written(RECORD, 'list')
        self.assertEqual(mutant, Mutant('a/b.cpp', '    x = 1;', '    x = 2;', 'it does wrong',
                                        (('b_test=*',), ('win64/b_test=*suite*',))))

    def test_a_listed_entry_holds_each_mutant(self):
        [entry] = mutant_lists.listed('\nfile: a.cpp:3\nline: x;\nbecomes: y;\nbecomes: z;\nwhy: w\n', 'dir/list')
        self.assertEqual(entry.keys(), [('a.cpp:3', 'x;', 'y;'), ('a.cpp:3', 'x;', 'z;')])
        self.assertEqual(entry.name, 'list:2')

    def test_a_list_that_cannot_be_read_is_refused(self):
        rows = [
            # (the text, what the refusal says)
            (RECORD.replace('tests:', 'test:'), 'list:6: not a line "KEY: VALUE"'),
            (RECORD.replace('tests: ', 'tests:'), 'list:6: not a line "KEY: VALUE"'),
            (RECORD.replace('tests: b_test=* || win64/b_test=*suite*\n', ''), 'list:2: the record lacks tests'),
            (RECORD + 'file: c.cpp\n', 'list:7: a second "file" in one record'),
        ]
        for text, said in rows:
            with self.subTest(said=said), self.assertRaises(mutant_lists.ListError) as refused:
                mutant_lists.hand_written(text, 'list')
            self.assertIn(said, str(refused.exception))

    def test_a_mutant_is_found_by_its_number_first(self):
        numbered = mutant_lists.Entry('a.cpp:3', 'x;', ('y;',), 'numbered', 'e:1')
        plain = mutant_lists.Entry('a.cpp', 'x;', ('y;',), 'plain', 'e:2')
        listed = mutant_lists.Listed([numbered, plain], [])
        rows = [('a.cpp:3', 'numbered'), ('a.cpp:4', 'plain'), ('b.cpp:3', None)]
        for file, why in rows:
            with self.subTest(file=file):
                self.assertEqual(listed.why_equivalent(Mutant(file, 'x;', 'y;', '', ())), why)
                self.assertIsNone(listed.why_cost(Mutant(file, 'x;', 'y;', '', ())))


def mutant(file, line='x;', becomes='y;', description=''):
    return Mutant(file, line, becomes, description or f'{file} {becomes}', parse_tests('t=*'))


class chooses_what_a_commit_plants(unittest.TestCase):
    def test_cksum_is_posix_cksum(self):
        # As cksum(1) prints them.
        rows = [(b'', 4294967295), (b'a', 1220704766), (b'abc', 1219131554)]
        for data, crc in rows:
            with self.subTest(data=data):
                self.assertEqual(selection.cksum(data), crc)

    def test_the_sample_is_the_commit_s_first_in_checksum_order(self):
        mutants = [mutant(f'a.cpp:{n}') for n in range(1, 9)]
        keys = {i: selection.cksum(f'c0ffee {m.description}'.encode()) for i, m in enumerate(mutants)}
        self.assertEqual(selection.sample(mutants, 'c0ffee', 3), sorted(keys, key=keys.get)[:3])
        self.assertNotEqual(selection.sample(mutants, 'c0ffee', 8), selection.sample(mutants, 'decade', 8))
        self.assertEqual(len(selection.sample(mutants, 'c0ffee', 20)), 8)

    def test_a_diff_names_the_lines_it_changed(self):
        rows = [
            ('@@ -3 +3 @@\n', {3}),
            ('@@ -1,0 +2,3 @@ f\n@@ -9,2 +12 @@\n', {2, 3, 4, 12}),
            # Lines deleted change none that stands.
            ('@@ -5,2 +4,0 @@\n', set()),
            ('', set()),
        ]
        for diff, numbers in rows:
            with self.subTest(diff=diff):
                self.assertEqual(selection.changed_line_numbers(diff), numbers)

    def test_the_change_touches_its_lines_and_its_entries(self):
        mutants = [mutant('a.cpp:3'), mutant('a.cpp:4'), mutant('b.cpp:4', line='z;'), mutant('a.cpp:5', line='w;')]
        entry = mutant_lists.Entry('b.cpp', 'z;', ('y;',), 'why', 'e:1')
        listed = mutant_lists.Listed([entry], [])
        rows = [
            # (lines changed, entries changed, mutants chosen already, those touched)
            ({'a.cpp': {4}}, [], set(), [1]),
            ({'a.cpp': {3, 4}}, [], {0}, [1]),
            ({'b.cpp': {3}}, [], set(), []),
            ({}, [entry], set(), [2]),
            # An entry changed touches the mutants that it lists alone.
            ({}, [mutant_lists.Entry('a.cpp', 'w;', ('v;',), 'why', 'e:2')], set(), []),
        ]
        for lines, entries, chosen, touched in rows:
            with self.subTest(lines=lines, entries=entries):
                self.assertEqual(selection.touched(mutants, chosen, lines, entries, listed), touched)

    def test_an_entry_is_changed_unless_it_stood_as_it_stands(self):
        entry = mutant_lists.Entry('a.cpp', 'x;', ('y;',), 'why', 'e:1')
        rows = [
            ([], [entry]),
            ([entry], []),
            ([mutant_lists.Entry('a.cpp', 'x;', ('y;',), 'another why', 'e:1')], [entry]),
            ([mutant_lists.Entry('a.cpp', 'x;', ('y;', 'z;'), 'why', 'e:1')], [entry]),
            # Its place in the list is not what it says.
            ([mutant_lists.Entry('a.cpp', 'x;', ('y;',), 'why', 'e:9')], []),
        ]
        for before, changed in rows:
            with self.subTest(before=before):
                self.assertEqual(selection.changed_entries([entry], before), changed)

    def test_the_lists_as_bash_arrays_are_read_alike(self):
        script = "equivalents=(\n  a.cpp\n  'x;'\n  'y;\nz;'\n  'it'\"'\"'s why'\n)\ncosts=()\n"
        self.assertEqual(selection.shell_entries(script, 'equivalents', 'old'),
                         [mutant_lists.Entry('a.cpp', 'x;', ('y;', 'z;'), "it's why", 'old:0')])
        self.assertEqual(selection.shell_entries(script, 'costs', 'old'), [])

    def test_only_keeps_the_descriptions_that_hold_a_text(self):
        descriptions = ['a.cpp:1 x', 'b.cpp:2 y', 'a.cpp:3 z']
        rows = [(['a.cpp'], [0, 2]), (['y', 'z'], [1, 2]), (['none'], [])]
        for texts, kept in rows:
            with self.subTest(texts=texts):
                self.assertEqual(selection.only(descriptions, texts), kept)


class judges_a_mutant(unittest.TestCase):
    def test_its_verdict_from_its_outcome(self):
        rows = [
            # (outcome, generated, last, equivalent, cost, verdict)
            (v.BUILD_FAILED, True, True, False, False, v.NEXT_TREE),
            (v.BUILD_FAILED, False, True, False, False, v.MISSED),
            (v.SAME_BUILD, True, False, False, False, v.ONWARD),
            (v.SAME_BUILD, True, True, False, False, v.SAME),
            (v.SAME_BUILD, True, True, True, False, v.SAME),
            (v.SAME_BUILD, False, True, False, False, v.SURVIVED),
            (v.PASSED, True, False, True, False, v.ONWARD),
            (v.PASSED, True, True, True, False, v.EQUIVALENT),
            (v.PASSED, True, True, False, True, v.SURVIVED),
            (v.PASSED, True, True, False, False, v.PLANT_AGAIN),
            (v.PASSED, False, True, False, False, v.PLANT_AGAIN),
            (v.PASSED_AGAIN, True, True, False, False, v.SURVIVED),
            (v.KILLED, True, False, False, False, v.KILLED_VERDICT),
            (v.KILLED, True, True, True, False, v.LISTED),
            (v.KILLED, True, True, False, True, v.COST),
            (v.KILLED, False, True, False, False, v.KILLED_VERDICT),
            (v.KILLED_AGAIN, True, True, False, False, v.KILLED_VERDICT),
            (v.FAILED_UNNAMED, True, True, False, False, v.SURVIVED),
            (v.FAILED_UNNAMED, True, False, False, False, v.SURVIVED),
        ]
        for outcome, generated, last, equivalent, cost, verdict in rows:
            with self.subTest(outcome=outcome, generated=generated, last=last, equivalent=equivalent, cost=cost):
                self.assertEqual(v.verdict(outcome, generated=generated, last=last, equivalent=equivalent,
                                           cost=cost), verdict)
        with self.assertRaises(ValueError):
            v.verdict('no such', generated=True, last=True)

    def test_a_mutant_that_no_tree_builds(self):
        rows = [
            # (verdict in a tree, more trees, last alternative, what it becomes)
            (v.NEXT_TREE, True, True, v.NEXT_TREE),
            (v.NEXT_TREE, False, True, v.UNBUILT),
            (v.NEXT_TREE, False, False, v.ONWARD),
            (v.KILLED_VERDICT, True, False, v.KILLED_VERDICT),
        ]
        for verdict, more, last, final in rows:
            with self.subTest(verdict=verdict, more=more, last=last):
                self.assertEqual(v.final_verdict(verdict, more_trees=more, last=last), final)

    def test_a_run_passes_when_every_mutant_is_accounted_for(self):
        rows = [
            ({v.KILLED_VERDICT: 2, v.EQUIVALENT: 1}, 3, 0, True),
            ({v.KILLED_VERDICT: 1, v.COST: 1, v.SAME: 1, v.UNBUILT: 1}, 4, 0, True),
            ({v.KILLED_VERDICT: 2, v.SURVIVED: 1}, 3, 0, False),
            ({v.KILLED_VERDICT: 2}, 3, 1, False),
            ({v.KILLED_VERDICT: 2, v.LISTED: 1}, 3, 0, False),
            ({}, 0, 0, True),
        ]
        for counts, total, missed, passes in rows:
            with self.subTest(counts=counts, missed=missed):
                self.assertEqual(v.passes(counts, total, missed), passes)


if __name__ == '__main__':
    unittest.main()
