"""The tests of a CTest run, read from the JUnit file that it wrote.

CTest writes one <testsuite> of <testcase> elements, each with a status
attribute (run, fail, notrun, disabled) and a <failure> child where it
failed; a test program's own output is in <system-out>.
"""

import xml.etree.ElementTree as ElementTree
from typing import NamedTuple


class Case(NamedTuple):
    name: str
    status: str
    output: str


def cases(text):
    """Every test case of a JUnit document, in order.

    A document that is not CTest's JUnit raises ValueError: a file cut
    short by a run that was ended, say, is never read as one that passed.
    """
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        raise ValueError(f"not XML: {error}") from None
    if root.tag != "testsuite":
        raise ValueError(f"not a JUnit test suite: <{root.tag}>")
    found = []
    for case in root.iter("testcase"):
        name, status = case.get("name"), case.get("status")
        if name is None or status is None:
            raise ValueError("a <testcase> without a name or a status")
        if case.find("failure") is not None:
            status = "fail"
        found.append(Case(name.split("  # GetParam()")[0], status, case.findtext("system-out") or ""))
    return found


def failed(text):
    """The cases of a JUnit document that failed."""
    return [case for case in cases(text) if case.status == "fail"]
