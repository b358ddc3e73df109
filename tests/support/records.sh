# shellcheck shell=sh
# The records that the build writes for the scripts (tests/README.md says
# what each holds, and who writes it), read through these functions alone:
# each prints its record, an entry a line. Sourced, by bash or sh.

# recorded_programs BUILD: the programs, as add_program() records them.
recorded_programs() { cat "$1/programs"; }
# recorded_cross_targets BUILD: the build's cross targets (CROSS_TARGETS).
recorded_cross_targets() { cat "$1/cross_targets"; }
# runner_targets BUILD: the cross targets whose tests the build registers,
# which it wrote the runner's flags for: those of its configuration, not
# every runner_flags_* file in its tests/ (another configuration's too).
runner_targets() { recorded_cross_targets "$1"; }
# recorded_test_programs BUILD: the folder of the test programs that the
# build's process tests run (its own tests/, or TEST_PROGRAMS_OF's).
recorded_test_programs() { cat "$1/tests/test_programs"; }
# recorded_executables BUILD: the programs that the build's configuration
# builds in its tests/ (test programs and their helpers), a name a line.
recorded_executables() { cat "$1/tests/executables"; }
# recorded_runner_flags BUILD TARGET: the test runner's flags for the
# target's programs, a flag a line.
recorded_runner_flags() { cat "$1/tests/runner_flags_$2"; }
# recorded_not_registered BUILD TARGET: the GoogleTest filter (one line) of
# the suites that the target lacks.
recorded_not_registered() { cat "$1/tests/not_registered_$2"; }
# recorded_not_applicable BUILD: the test programs that do not run for a
# target, "TARGET TEST_PROGRAM why" a line.
recorded_not_applicable() { cat "$1/tests/not_applicable"; }
