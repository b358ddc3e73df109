// The number report as a function, for written cases: the edges (zero and
// its sign, subnormals, overflow to infinity, not-a-number) and the values
// where rounding twice would go wrong. report_against_mpfr checks every
// float against MPFR; report_digests, the same report on every target.
#include "numberreport/report.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float max = std::numeric_limits<float>::max();

// The same float, bit for bit (so -0 is not 0), or both not-a-number.
testing::AssertionResult same_float(float expected, float actual)
{
    if (std::bit_cast<std::uint32_t>(expected) == std::bit_cast<std::uint32_t>(actual) ||
        (std::isnan(expected) && std::isnan(actual)))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hexfloat << "expected " << expected << ", got " << actual;
}

struct report_case {
    char const *name;
    float base_value;
    float half;
    float square;
    float cube;
};

void PrintTo(report_case const &c, std::ostream *os) { *os << c.name; }

class make_number_report_of : public testing::TestWithParam<report_case> {};

// Each expected value is the exact result rounded once to single precision.
TEST_P(make_number_report_of, rounds_each_exact_result_once)
{
    auto const &c = GetParam();
    auto const report = make_number_report(c.base_value);
    EXPECT_TRUE(same_float(c.base_value, report.base_value));
    EXPECT_TRUE(same_float(c.half, report.half)) << "half";
    EXPECT_TRUE(same_float(c.square, report.square)) << "square";
    EXPECT_TRUE(same_float(c.cube, report.cube)) << "cube";
}

INSTANTIATE_TEST_SUITE_P(
    number_report, make_number_report_of,
    testing::Values(
        report_case{"exact_tie_at_two_decimals", 6.5f, 3.25f, 42.25f, 274.625f},
        // A float-only cube gives 0x1.6e0462p+19, printed 749603.06.
        report_case{"cube_not_built_from_rounded_square", 90.84f, 0x1.6b5c28p+5f, 0x1.01df3ep+13f, 0x1.6e046p+19f},
        report_case{"negative", -3.0f, -1.5f, 9.0f, -27.0f}, report_case{"negative_zero", -0.0f, -0.0f, 0.0f, -0.0f},
        report_case{"more_digits_than_a_float_holds", 123456789.0f, 0x1.d6f346p+25f, 0x1.b13116p+53f, 0x1.8e75e4p+80f},
        // A float-only cube overflows here.
        report_case{"largest_finite_cube", 6981463572480.0f, 3490731786240.0f, 0x1.428a3p+85f, max},
        report_case{"first_infinite_cube", 6981464096768.0f, 3490732048384.0f, 0x1.428a32p+85f, inf},
        report_case{"first_infinite_cube_negative", -6981464096768.0f, -3490732048384.0f, 0x1.428a32p+85f, -inf},
        report_case{"last_finite_square", 0x1.fffffep63f, 0x1.fffffep62f, 0x1.fffffcp127f, inf},
        report_case{"first_infinite_square", 0x1p64f, 0x1p63f, inf, inf},
        report_case{"largest_float", max, max / 2, inf, inf},
        report_case{"half_of_smallest_subnormal_ties_to_zero", 0x1p-149f, 0.0f, 0.0f, 0.0f},
        report_case{"half_of_subnormal_ties_to_even", 0x3p-149f, 0x1p-148f, 0.0f, 0.0f},
        report_case{"negative_underflow_keeps_sign", -0x1p-149f, -0.0f, 0.0f, -0.0f},
        report_case{"subnormal_cube", 0x1p-49f, 0x1p-50f, 0x1p-98f, 0x1p-147f},
        report_case{"subnormal_cube_rounded", 0x1.8p-50f, 0x1.8p-51f, 0x1.2p-99f, 0x1p-148f},
        report_case{"cube_ties_to_zero", 0x1p-50f, 0x1p-51f, 0x1p-100f, 0.0f},
        report_case{"infinity", inf, inf, inf, inf}, report_case{"negative_infinity", -inf, -inf, inf, -inf},
        report_case{"not_a_number", nan, nan, nan, nan}),
    [](auto const &info) { return std::string(info.param.name); });

} // namespace
