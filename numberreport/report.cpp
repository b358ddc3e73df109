#include "numberreport/report.h"

#include <cmath>
#include <cstdio>

number_report make_number_report(float base_value)
{
    // A product of two floats is exact in double, so the square is rounded
    // once, and the cube twice: to 53 bits, then to 24. For every float that
    // gives the correctly rounded cube; rounding the square to float before
    // the second product does not.
    double const exact_square = static_cast<double>(base_value) * base_value;

    return {
        base_value,
        base_value / 2.0f,
        static_cast<float>(exact_square),
        static_cast<float>(exact_square * base_value),
    };
}

// IEEE 754 leaves the sign of a not-a-number open, and processors differ in
// the one their operations give it (RISC-V's is always positive): a NaN is
// printed without one, as "nan", everywhere.
static double printed(float value)
{
    return std::isnan(value) ? std::fabs(static_cast<double>(value)) : static_cast<double>(value);
}

void print_number_report(number_report const &report)
{
    std::printf("\nYour number is %.2f\n", printed(report.base_value));
    std::printf("Half of it is %.2f\n", printed(report.half));
    std::printf("Square it to get %.2f\n", printed(report.square));
    std::printf("Cube it to get %.2f\n", printed(report.cube));
}
