#include "report_text.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(fixedreport, reports_on_six_and_a_half_whatever_it_is_given)
{
    std::string const expected = report("6.50", "3.25", "42.25", "274.62");
    // Were the 90.84 used, the square would be 8251.91 instead of 42.25.
    run_options const cases[] = {{.input = ""}, {}, {.args = {"90.84", "%n"}, .input = "90.84\n"}};
    for (auto const &options : cases) {
        auto const result = run(FIXEDREPORT, options);
        EXPECT_EQ(result.out, text(expected));
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(fixedreport, reports_lost_output_with_status_1)
{
    struct {
        run_options options;
        char const *message;
    } const cases[] = {
        {{.input = "", .output_path = "/dev/full"}, "fixedreport: write error: No space left on device\n"},
        {{.input = "", .close_output = true}, "fixedreport: write error: Bad file descriptor\n"},
    };
    for (auto const &c : cases) {
        auto const result = run(FIXEDREPORT, c.options);
        EXPECT_EQ(diagnostic(result.err), diagnostic(c.message));
        EXPECT_EQ(result.status, 1);
    }
}

// A later flush of a line-buffered or unbuffered stream succeeds after a
// failed write: only the error indicator remembers it, and only the failed
// write's errno its cause, whatever ran since.
TEST(fixedreport_with_preloaded_buffering, reports_lost_output_line_buffered_or_unbuffered)
{
    for (char const *buffering : {"L", "0"}) {
        auto const result = run(FIXEDREPORT, {.input = "", .output_path = "/dev/full", .output_buffering = buffering});
        EXPECT_EQ(result.err, "fixedreport: write error: No space left on device\n") << buffering;
        EXPECT_EQ(result.status, 1) << buffering;
    }
}

} // namespace
