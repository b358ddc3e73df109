/*
 * Gives the program one input at a time and checks what follows its prompt. A number read gives a
 * report and status 0. Input without a number gives a message on standard output, and a failed
 * read gives one on standard error, both with status 1.
 */
#include "report_text.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string const prompt = std::string(number_prompt) + "\n";

// report is what follows the prompt, with plain newlines: the test joins the two and passes them
// through text() once.
struct typed_number {
    char const *name;
    char const *input;
    std::string report;
};

void PrintTo(typed_number const &c, std::ostream *os) { *os << c.name; }

class numberreport_reads : public testing::TestWithParam<typed_number> {};

TEST_P(numberreport_reads, the_first_number_and_reports_it)
{
    auto const result = run(NUMBERREPORT, {.input = GetParam().input});
    EXPECT_EQ(result.out, text(prompt + GetParam().report));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// The values are those of float arithmetic. 123456789 lies where floats are 8 apart and becomes
// 123456792. The float nearest 0.005 is slightly less, so it rounds down to 0.00. For 90.84, a
// cube taken from the printed square 8251.91 would be near 749603.5, not 749603.00. The square of
// 1e13, about 1e26, fits, but its cube, about 1e39, is over the largest float, about 3.4e38, and
// is shown as inf. Negative zero squared is positive, and its cube negative again.
INSTANTIATE_TEST_SUITE_P(
    numberreport, numberreport_reads,
    testing::Values(
        typed_number{"fixed_value", "6.5\n", report("6.50", "3.25", "42.25", "274.62")},
        typed_number{"above_the_prompted_range", "250\n", report("250.00", "125.00", "62500.00", "15625000.00")},
        typed_number{"negative", "-3\n", report("-3.00", "-1.50", "9.00", "-27.00")},
        typed_number{"exponent", "1e2\n", report("100.00", "50.00", "10000.00", "1000000.00")},
        typed_number{"leading_blanks", " \t 42\n", report("42.00", "21.00", "1764.00", "74088.00")},
        typed_number{"empty_lines_first", "\n\n42\n", report("42.00", "21.00", "1764.00", "74088.00")},
        typed_number{"two_numbers", "3 4\n", report("3.00", "1.50", "9.00", "27.00")},
        typed_number{"letters_after", "12abc\n", report("12.00", "6.00", "144.00", "1728.00")},
        typed_number{"no_final_newline", "12", report("12.00", "6.00", "144.00", "1728.00")},
        typed_number{"nearest_float_below_a_tie", "0.005\n", report("0.00", "0.00", "0.00", "0.00")},
        typed_number{"cube_from_unrounded_square", "90.84\n", report("90.84", "45.42", "8251.91", "749603.00")},
        typed_number{"more_digits_than_a_float_holds", "123456789\n",
                     report("123456792.00", "61728396.00", "15241579434344448.00", "1881676558370183460159488.00")},
        typed_number{"infinite_cube", "1e13\n",
                     report("9999999827968.00", "4999999913984.00", "99999993314392253260627968.00", "inf")},
        typed_number{"negative_zero", "-0\n", report("-0.00", "-0.00", "0.00", "-0.00")},
        typed_number{"negative_infinite_cube", "-1e13\n",
                     report("-9999999827968.00", "-4999999913984.00", "99999993314392253260627968.00", "-inf")},
        typed_number{"infinite_square", "1e20\n",
                     report("100000002004087734272.00", "50000001002043867136.00", "inf", "inf")},
        typed_number{"beyond_float_range", "1e39\n", report("inf", "inf", "inf", "inf")},
        // IEEE 754 leaves the sign of a not-a-number open: it is shown without one.
        typed_number{"not_a_number", "nan\n", report("nan", "nan", "nan", "nan")},
        typed_number{"negative_not_a_number", "-nan\n", report("nan", "nan", "nan", "nan")}),
    [](auto const &info) { return std::string(info.param.name); });

TEST(numberreport, says_so_when_no_number_was_read)
{
    std::string const expected = prompt + no_number + "\n";
    // A sign or an exponent without digits before it is no number. The empty input counts as none
    // read, not as a failure, because standard input is open and merely ends.
    run_options const cases[] = {
        {.input = "abc\n"}, {.input = ""}, {.input = " \n\n\t"}, {.input = "-\n"}, {.input = ".e5\n"}};
    for (auto const &options : cases) {
        auto const result = run(NUMBERREPORT, options);
        // Each case here must set input: dereferencing an empty optional is undefined.
        EXPECT_EQ(result.out, text(expected)) << *options.input;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 1);
    }
}

// A failed read may have cut the number short: 125 typed in two parts is not
// 12. Standard input closed, or a folder.
TEST(numberreport, reports_a_failing_standard_input_instead_of_a_number)
{
    // With no options the read meets a closed descriptor. A folder can be opened for reading, so
    // there it is the read itself that fails.
    struct {
        run_options options;
        std::string message;
    } const cases[] = {
        {{}, scanf_error("numberreport", "Bad file descriptor")},
        {{.input_path = "/"}, scanf_error("numberreport", "Is a directory")},
    };
    for (auto const &c : cases) {
        auto const result = run(NUMBERREPORT, c.options);
        EXPECT_EQ(result.out, text(prompt)) << c.message;
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.status, 1);
    }
}

// Standard input non-blocking, with only part of the number there.
TEST(numberreport_with_nonblocking_pipes, reports_a_standard_input_that_fails_part_way)
{
    // After "12" another digit could still come, so scanf has to read on and meets the failure.
    // With "\n\n" it fails while still skipping blanks, before any digit.
    for (std::string const input : {"12", "\n\n"}) {
        auto const result = run(NUMBERREPORT, {.input = input, .nonblocking_input = true});
        EXPECT_EQ(result.out, prompt) << input;
        EXPECT_EQ(result.err, scanf_error("numberreport", "Resource temporarily unavailable")) << input;
        EXPECT_EQ(result.status, 1) << input;
    }
}

} // namespace
