# shellcheck shell=bash
# Lists of tests, as GoogleTest and CTest give them: sourced by the scripts
# that compare what ran with what should have.

# The full names (SUITE.NAME) of the tests that a GoogleTest program's
# --gtest_list_tests output, on standard input, holds.
gtest_names() { awk '/^[^ ]/ { suite = $1; next } /^  / { print suite $1 }'; }

# The tests that a build registers with CTest, less or more by CTest's own
# filters (-L, -LE, …), as CTest's JSON lists them (--show-only=json-v1):
# a line a test, its name (cut at its first blank: GoogleTest's discovery
# adds "  # GetParam() = …" to some) and its command's program; fails
# where CTest or the JSON does.
registered_tests() {
  ctest --test-dir "$1" --show-only=json-v1 "${@:2}" | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    print(test["name"].split(" ")[0], (test.get("command") or ["-"])[0])'
}
