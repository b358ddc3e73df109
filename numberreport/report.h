// The number report: a single-precision number with its half, square and cube.
#pragma once

struct number_report {
    float base_value;
    float half;
    float square;
    float cube;
};

// Each derived value is the exact result of its formula rounded once to
// single precision (to nearest, ties to even); none is built from another.
number_report make_number_report(float base_value);

// Writes an empty line and the four lines of the report to standard output.
void print_number_report(number_report const &report);
