/*
 * Runs the program with empty input, with standard input closed, and with arguments and a number
 * typed, and expects one and the same report each time.
 */
#include "report_text.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(fixedreport, reports_on_six_and_a_half_whatever_it_is_given)
{
    // 6.5 cubed is exactly 274.625, a tie that rounds to the even digit: 274.62.
    std::string const expected = report("6.50", "3.25", "42.25", "274.62");
    run_options const cases[] = {{.input = ""}, {}, {.args = {"90.84", "%n"}, .input = "90.84\n"}};
    for (auto const &options : cases) {
        auto const result = run(FIXEDREPORT, options);
        EXPECT_EQ(result.out, text(expected));
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

} // namespace
