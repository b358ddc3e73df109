/*
 * Runs the program under four combinations of input and arguments and compares its whole standard
 * output with one fixed list of lines. Each parameterised run hands its output to expect_tour,
 * which goes through list and output in step, cutting off one line at a time. The two addresses
 * are matched by a pattern, as their values are not known beforehand.
 */
#include "runner.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// The tour, with the line of the two addresses left as a marker.
constexpr char const *address_marker = "<addresses>";
// Entries carry no line end, and an empty one stands for a blank line. The counts at the end are
// lengths: "This" has 4 characters, "This is fun." has 12.
std::string const tour_lines[] = {
    "Integers:",
    "425  651  1a9  425",
    "1a9  1A9  0x1a9 0X1A9",
    "+425  425 0000425 0000425",
    "17  21  11  17",
    "61817  170571  f179  61817",
    "75000  222370  124f8  75000",
    "1311768465173141112 110642547402215053170 1234567812345678 1311768465173141112",
    "",
    "Floats and Doubles:",
    "12.978000  1.297800e+01  12.978",
    "12.98  1.30e+01",
    "13  1e+01",
    "  12.98  1.30e+01",
    "-97.458300  -9.745830e+01  -97.4583",
    "-97.458",
    "  -97.46",
    "",
    "Characters:",
    "X",
    "  X  X",
    "58",
    "",
    "Strings:",
    "abcdefghijklmnopqrstuvwxyz",
    "abcde",
    "    abcdefghijklmnopqrstuvwxyz",
    "               abcde",
    "abcde               ",
    "",
    "Pointers:",
    address_marker,
    "",
    "This is fun.",
    "c1 = 4, c2 = 12",
};

// Compares a whole output with the tour, byte for byte but for the two
// addresses, which must be two different ones in the "%p" form.
void expect_tour(std::string const &out)
{
    // CR LF on Windows: searching for both keeps the CR out of the line compared.
    std::string const line_end = text("\n");
    // match[2] is the second address only while address_pattern() has no capture group of its own.
    std::regex const address_line(std::string("(") + address_pattern() + ")  (" + address_pattern() + ")");
    std::size_t start = 0;
    int line_number = 0;
    for (std::string const &expected : tour_lines) {
        ++line_number;
        std::size_t const end = out.find(line_end, start);
        // A failure here leaves expect_tour alone, so the caller still checks standard error and
        // the status.
        ASSERT_NE(end, std::string::npos) << "output ends before line " << line_number;
        std::string const line = out.substr(start, end - start);
        // After "Integers:", 9 characters long, the next line starts at 10, or at 11 with CR LF.
        start = end + line_end.size();
        if (expected == address_marker) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(line, match, address_line)) << "line " << line_number << ": " << line;
            EXPECT_NE(match[1].str(), match[2].str());
        } else {
            EXPECT_EQ(line, expected) << "line " << line_number;
        }
    }
    EXPECT_EQ(start, out.size()) << "text after the last line: " << out.substr(start);
}

struct quiet_run {
    char const *name;
    run_options options;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing case by its name instead
// of its bytes.
void PrintTo(quiet_run const &run, std::ostream *os) { *os << run.name; }

class formattour_runs : public testing::TestWithParam<quiet_run> {};

TEST_P(formattour_runs, writes_the_whole_tour_and_nothing_else)
{
    auto const result = run(FORMATTOUR, GetParam().options);
    expect_tour(result.out);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores. An input of "" is one that ends at once; without any, standard input is closed.
INSTANTIATE_TEST_SUITE_P(formattour, formattour_runs,
                         testing::Values(quiet_run{"empty_input", {.input = ""}}, quiet_run{"input_closed", {}},
                                         quiet_run{"input_given", {.input = "6.5\nabc\n"}},
                                         quiet_run{"arguments_given",
                                                   {.args = {"-h", "%s%n", "--", "file"}, .input = ""}}),
                         [](auto const &info) { return std::string(info.param.name); });

} // namespace
