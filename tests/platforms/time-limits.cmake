# How long one run of a program under test may take before the runner
# kills it as hung, by what runs it: natively (musl's static programs too),
# under qemu-user, under Wine, and behind TEST_WRAPPER (valgrind). Each is
# at least the margin times the slowest run of a passing test seen on two
# cores, each loaded by a stress worker (docs/figures.md gives them and the
# command); they allow more, for slower machines. CI holds them to the
# margin (tests/ci/time_limits.py): a run of a passing test that took more
# than its limit over the margin fails it. A test that gives a run its own
# limit (a 2 GiB copy, a run in cmd) is not held to these.
set(time_limit_margin 5)
set(time_limit_native 20)
set(time_limit_qemu 20)
set(time_limit_wine 20)
set(time_limit_wrapped 60)
