# The generated faults (tests/generated_faults.sh) that no test can catch,
# since no input tells them apart from the program: data alone, sourced by
# tests/mutation_check.sh. Four words an equivalent: the file, the line as it
# stands, the line with the fault, and why no input can tell it apart. A
# listed fault that a test catches, or that is no longer generated, fails
# the check.
equivalents=(
)
