// Number texts of every shape, generated, typed into numberreport. Its
// report is the one of the number that C's letter reads from the text, or
// says that none was read, but where the C library departs from the letter
// in a class of inputs that the tests' table of departures names for it.
#include "messages.h"
#include "numberreport/report.h"
#include "property.h"
#include "report_text.h"
#include "runner.h"
#include "scanf_departures.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string const blanks = " \t\n\v\f\r";
std::string const prompt = std::string(number_prompt) + "\n";
std::string const no_number_line = std::string(no_number) + "\n";

// What strtod takes whole (C's subject sequence of a number).
std::regex const whole_number(R"([+-]?((\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"
                              R"(|0[xX]([[:xdigit:]]+\.?[[:xdigit:]]*|\.[[:xdigit:]]+)([pP][+-]?\d+)?)"
                              R"(|inf(inity)?|nan(\([[:alnum:]_]*\))?))",
                              std::regex::icase);

// Whether text begins a whole number: one of these endings makes it whole.
bool begins_a_number(std::string const &text)
{
    for (char const *ending : {"", "0", ")", "n", "an", "nf", "f", "inity", "nity", "ity", "ty", "y"})
        if (std::regex_match(text + ending, whole_number))
            return true;
    return false;
}

// The output of numberreport, and its status, where it reads a number or
// none: the report of the number that was read, as the report's own code
// makes it (its values are held to MPFR's elsewhere).
std::string report_of(std::optional<float> read, int &status)
{
    if (!read) {
        status = 1;
        return prompt + no_number_line;
    }
    status = 0;
    number_report const made = make_number_report(*read);
    // A not-a-number is shown without a sign.
    auto const printed = [](float v) {
        char digits[400];
        std::snprintf(digits, sizeof digits, "%.2f", static_cast<double>(v));
        return std::isnan(v) ? std::string("nan") : std::string(digits);
    };
    return prompt + report(printed(made.base_value).c_str(), printed(made.half).c_str(), printed(made.square).c_str(),
                           printed(made.cube).c_str());
}

// The output of numberreport for typed, by C's letter: the longest start of
// the text after its blanks that is or begins a number is read, and is the
// number where it is whole.
std::string by_the_letter(std::string const &typed, int &status)
{
    auto const start = typed.find_first_not_of(blanks);
    std::string read;
    for (auto at = start; at < typed.size() && begins_a_number(read + typed[at]); ++at)
        read += typed[at];
    if (!std::regex_match(read, whole_number))
        return report_of(std::nullopt, status);
    return report_of(std::strtof(read.c_str(), nullptr), status);
}

// The output of numberreport for typed where its C library departs, as the
// table's row says it reads.
std::string as_departing(std::string const &typed, scanf_departure const &row, int &status)
{
    auto const start = typed.find_first_not_of(blanks);
    return report_of(row.reads(typed.substr(start)), status);
}

// Parts of number texts, and of texts that begin like one.
rc::Gen<std::string> number_part()
{
    return rc::gen::element<std::string>("0", "1", "5", "9", "00", "38", "39", "150", "4294967296", ".", "e", "E", "p",
                                         "P", "x", "X", "0x", "0X", "+", "-", "i", "n", "a", "f", "t", "y", "inf",
                                         "infinity", "nan", "NaN", "INF", "(", ")", "_", "g", "1e", "0x1p", "e-", "p-",
                                         " ", "\n", "\t", ",");
}

// The rule that a run broke, or nothing.
std::string broken_rule(std::string const &typed, run_result const &result, std::string const &expected, int status)
{
    if (!result.err.empty())
        return "it wrote to standard error";
    if (result.out == text(expected) && result.status == status)
        return "";
    auto const *departure = scanf_departure_of(typed);
    if (departure == nullptr)
        return "it read otherwise than C's letter, where the table names no departure";
    int departing_status = 0;
    if (result.out != text(as_departing(typed, *departure, departing_status)) || result.status != departing_status)
        return std::string("it read otherwise than C's letter and than its C library departs there (") +
               departure->name + ": " + departure->what + ")";
    return "";
}

// Types typed into numberreport, within a property: it fails where a rule
// is broken, and tags the case with the class of the departure it is in.
void check_typed(std::string const &typed)
{
    RC_LOG() << command_line(command(NUMBERREPORT), typed, false) << "\n";
    int status = 0;
    std::string const expected = by_the_letter(typed, status);
    auto const result = run(NUMBERREPORT, {.input = typed, .time_limit = std::chrono::seconds(30)});
    std::string const broken = broken_rule(typed, result, expected, status);
    if (!broken.empty()) {
        // Said at once, as well: a run that fails only now and then is not
        // seen again when RapidCheck shrinks its input.
        std::cerr << broken << ": " << command_line(command(NUMBERREPORT), typed, false) << "\nstatus " << result.status
                  << ", output:\n"
                  << result.out << "error:\n"
                  << result.err << "by the letter, status " << status << ":\n"
                  << expected;
        RC_FAIL(broken);
    }
    if (auto const *departure = scanf_departure_of(typed))
        RC_TAG(departure->name);
}

TEST(numberreport, reads_a_number_as_the_letter_of_c_or_as_its_c_library_departs)
{
    check_property(
        [] {
            auto const parts = *rc::gen::container<std::vector<std::string>>(number_part());
            std::string typed = *rc::gen::element<std::string>("", " ", "\n\t ");
            for (auto const &part : parts)
                typed += part;
            check_typed(typed);
        },
        300, 100);
}

// A float, finite and not negative, from its bits: most of them large
// enough that a step of one unit in its last place shows in the report.
rc::Gen<float> a_float()
{
    return rc::gen::oneOf(
        rc::gen::map(rc::gen::inRange<std::uint32_t>(0, 0x7f800000),
                     [](std::uint32_t bits) { return std::bit_cast<float>(bits); }),
        // The limits: below the least subnormal, the
        // largest subnormal, below the largest float.
        rc::gen::element(0.0f, std::nextafter(FLT_MIN, 0.0f), std::nextafter(FLT_MAX, 0.0f), FLT_MAX));
}

// The exact decimal digits of a double, without the point and the zeros
// that end them, and the exponent of the first: 0x1p-1 is {"5", -1}.
std::pair<std::string, int> exact_digits(double value)
{
    char text[1100];
    std::snprintf(text, sizeof text, "%.1000e", value);
    std::string const all(text);
    auto const e = all.find('e');
    std::string digits = all.substr(0, 1) + all.substr(2, e - 2);
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, std::stoi(all.substr(e + 1))};
}

// A long decimal text of the tie halfway between a float and the next one
// up, or just below or above it, by less than half a unit in the last
// place of a double: a program that read a double and narrowed it would
// round such a text twice, and might not give the nearest float. Beyond
// the largest float, the tie is where a number rounds to infinity.
rc::Gen<std::string> a_text_near_a_tie()
{
    return rc::gen::exec([] {
        float const low = *a_float();
        float const high = std::nextafter(low, INFINITY);
        double const tie =
            std::isinf(high) ? static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103) : (double{low} + double{high}) / 2;
        auto [digits, exponent] = exact_digits(tie);
        // Long enough that the last digit is far below a double's unit.
        auto const more = static_cast<std::size_t>(*rc::gen::inRange(std::max(1, 22 - int(digits.size())), 40));
        switch (*rc::gen::inRange(0, 3)) {
        case 0: // below
            --digits.back();
            digits += std::string(more, '9');
            break;
        case 1: // above
            digits += std::string(more - 1, '0') + "1";
            break;
        default: // on it
            break;
        }
        std::string const sign = *rc::gen::element<std::string>("", "-", "+");
        return sign + digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent) + "\n";
    });
}

TEST(numberreport, reads_a_number_near_a_tie_between_floats_as_the_letter_of_c_rounds_it)
{
    check_property([] { check_typed(*a_text_near_a_tie()); }, 100, 30);
}

// Each row of the table holds where it says: its example departs from the
// letter with the C library releases that it names, and with no other. A
// release that the table does not know is held to the letter.
TEST(numberreport, departs_from_the_letter_of_c_where_the_table_says)
{
    std::string const &release = testing_c_library_release();
    auto const &known = known_releases();
    bool const is_known = std::find(known.begin(), known.end(), release) != known.end();
    for (auto const &row : scanf_departures()) {
        std::string const typed = std::string(row.example) + "\n";
        int status = 0;
        std::string const expected = by_the_letter(typed, status);
        int departing_status = 0;
        std::string const departing = as_departing(typed, row, departing_status);
        auto const result = run(NUMBERREPORT, {.input = typed});
        bool const departs = scanf_departure_of(typed) == &row;
        EXPECT_EQ(result.out, text(departs ? departing : expected))
            << row.name << " with " << release
            << (is_known ? "" : ", a release that the table does not know and holds to the letter") << ", "
            << (departs ? "departing: " : "by the letter: ") << row.what;
        EXPECT_EQ(result.status, departs ? departing_status : status) << row.name << " with " << release;
        EXPECT_EQ(result.err, "") << row.name << " with " << release;
    }
}

// The table's releases, as it compares them: a number at a time, from and
// before its bounds, and never a release that it does not know.
TEST(scanf_departures, hold_for_the_releases_they_name)
{
    scanf_departure const row{"row", "", {{"glibc", "", "2.41"}, {"musl", "1.2.5"}, {"ucrt"}}, "", nullptr, ""};
    struct {
        char const *release;
        bool departs;
    } const cases[] = {
        {"glibc 2.36", true},    // before the bound
        {"glibc 2.41", false},   // the bound itself follows the letter
        {"glibc 2.9", false},    // not known: held to the letter, though 9 < 41
        {"musl 1.2.3", false},   // before its first departing release
        {"musl 1.2.5", true},    // from it on
        {"ucrt 10", true},       // every known release
        {"msvcrt 10", false},    // a library that the row does not name
        {"glibc", false},        // no release at all
        {"glibc 2.36.1", false}, // not known
    };
    for (auto const &c : cases)
        EXPECT_EQ(departs_in(row, c.release), c.departs) << c.release;
}

} // namespace
