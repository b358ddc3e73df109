# shellcheck shell=bash
# Lists of tests, as GoogleTest and CTest give them: sourced by the scripts
# that compare what ran with what should have.

# The full names (SUITE.NAME) of the tests that a GoogleTest program's
# --gtest_list_tests output, on standard input, holds.
gtest_names() { awk '/^[^ ]/ { suite = $1; next } /^  / { print suite $1 }'; }

# The tests that a build registers with CTest, less or more by CTest's own
# filters (-L, -LE, …): a line a test, its name (cut at its first blank:
# CTest adds "  # GetParam() = …" to some) and its command's program.
registered_tests() {
  ctest --test-dir "$1" -N -V "${@:2}" 2>/dev/null | awk '
    /^[0-9]+: Test command: / { program = $4; next }
    /^ *Test +#[0-9]+: / {
      name = $0; sub(/^ *Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
      print name, (program == "" ? "-" : program); program = "" }'
}
