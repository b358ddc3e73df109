#include "lost_output.h"
#include "report_text.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(fixedreport, reports_on_six_and_a_half_whatever_it_is_given)
{
    std::string const expected = report("6.50", "3.25", "42.25", "274.62");
    run_options const cases[] = {{.input = ""}, {}, {.args = {"90.84", "%n"}, .input = "90.84\n"}};
    for (auto const &options : cases) {
        auto const result = run(FIXEDREPORT, options);
        EXPECT_EQ(result.out, text(expected));
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(fixedreport, reports_lost_output_with_status_1) { expect_lost_output_reported(FIXEDREPORT, ""); }

TEST(fixedreport_with_preloaded_buffering, reports_lost_output_line_buffered_or_unbuffered)
{
    expect_lost_output_reported_line_buffered_or_unbuffered(FIXEDREPORT, "");
}

} // namespace
