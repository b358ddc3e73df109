"""The tests of a CTest run, read from the JUnit file that it wrote.

CTest writes one <testsuite> of <testcase> elements, each with a status
attribute (run, fail, notrun, disabled) and a <failure> child where it
failed; a test program's own output is in <system-out>.
"""

import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path
from typing import NamedTuple


class Case(NamedTuple):
    name: str
    status: str
    output: str
    seconds: float = 0.0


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
        try:
            seconds = float(case.get("time", "0"))
        except ValueError:
            raise ValueError(f"a <testcase> whose time is no number: {name}") from None
        found.append(Case(name.split("  # GetParam()")[0], status, case.findtext("system-out") or "", seconds))
    return found


def failed(text):
    """The cases of a JUnit document that failed."""
    return [case for case in cases(text) if case.status == "fail"]


def main(argv):
    """junit.py FILE: a line a case, "NAME STATUS SECONDS"; status 1 where
    the file cannot be read as CTest's JUnit."""
    try:
        found = cases(Path(argv[0]).read_text(encoding="utf-8"))
    except (OSError, ValueError, IndexError) as error:
        print(f"junit: cannot read {argv[0] if argv else 'no file'}: {error}", file=sys.stderr)
        return 1
    for case in found:
        print(case.name, case.status, case.seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
