"""A mutant's verdict in the tree that it was planted in, from what its
build and its tests did there (the outcome), and what counts each verdict
ends in.

The outcomes: BUILD_FAILED (the tree refused it), SAME_BUILD (it built the
same files as the unchanged sources), PASSED (every test of its selection
passed), PASSED_AGAIN (and once more, built again from clean), KILLED (a
test that passed in the baseline failed by name), KILLED_AGAIN (one did,
built again from clean), FAILED_UNNAMED (its tests failed, none by name:
a crash of a test program, a failure of another cause).
"""

BUILD_FAILED, SAME_BUILD, PASSED, PASSED_AGAIN, KILLED, KILLED_AGAIN, FAILED_UNNAMED = (
    'build failed', 'same build', 'passed', 'passed again', 'killed', 'killed again', 'failed unnamed')

# The verdicts that end a mutant's planting, and the words that count them.
KILLED_VERDICT, COST, EQUIVALENT, SAME, UNBUILT, SURVIVED, LISTED, MISSED = (
    'killed', 'cost', 'equivalent', 'same', 'unbuilt', 'survived', 'listed', 'missed')
# And those that send it on: to the tree after (NEXT_TREE, a refused
# generated mutant) or to the group of its next alternative (ONWARD); and
# the one that asks for it to be built again from clean first.
NEXT_TREE, ONWARD, PLANT_AGAIN = 'next tree', 'onward', 'plant again'
ACCOUNTED_FOR = (KILLED_VERDICT, COST, EQUIVALENT, SAME, UNBUILT)


def verdict(outcome, *, generated, last, equivalent=False, cost=False):
    """The verdict of an outcome in a tree: GENERATED whether the mutant is
    generated (a refused one is tried in the next tree; a hand-written one
    must build), LAST whether this is the last alternative of its tests,
    EQUIVALENT and COST whether it is listed so."""
    if outcome == BUILD_FAILED:
        return NEXT_TREE if generated else MISSED
    if outcome == SAME_BUILD:
        return ONWARD if not last else SAME if generated else SURVIVED
    if outcome in (PASSED, PASSED_AGAIN):
        if not last:
            return ONWARD
        if equivalent:
            return EQUIVALENT
        if cost:
            return SURVIVED
        return PLANT_AGAIN if outcome == PASSED else SURVIVED
    if outcome == KILLED:
        return LISTED if equivalent else COST if cost else KILLED_VERDICT
    if outcome == KILLED_AGAIN:
        return KILLED_VERDICT
    if outcome == FAILED_UNNAMED:
        return SURVIVED
    raise ValueError(f'no such outcome: {outcome}')


def final_verdict(tree_verdict, *, more_trees, last):
    """What a verdict becomes once the trees of a group are tried: a
    mutant that no tree built goes on to its next alternative's group, or
    is not built where none is left."""
    if tree_verdict == NEXT_TREE:
        if more_trees:
            return NEXT_TREE
        return UNBUILT if last else ONWARD
    return tree_verdict


def passes(counts, total, not_planted):
    """Whether a run passes: every mutant planted and accounted for, and
    none listed as equivalent that a test told apart."""
    return (sum(counts.get(word, 0) for word in ACCOUNTED_FOR) == total
            and not not_planted and not counts.get(LISTED, 0))
