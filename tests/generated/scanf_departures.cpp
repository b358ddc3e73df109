#include "scanf_departures.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <regex>
#include <sstream>

#include "runner.h"

namespace {

// The numbers of a release, "2.36" as {2, 36}.
std::vector<long> numbers_of(std::string const &version)
{
    std::vector<long> numbers;
    std::istringstream split(version);
    for (std::string part; std::getline(split, part, '.');)
        numbers.push_back(std::stol(part));
    return numbers;
}

bool before(std::string const &version, std::string const &other) { return numbers_of(version) < numbers_of(other); }

// What the rows read: the number before its exponent's letter (e, or p for
// a hexadecimal one), zero with the number's sign, or a NaN.
float before_letter(std::string const &number, char letter)
{
    auto const end = number.find_first_of({letter, static_cast<char>(std::toupper(letter))});
    return std::strtof(number.substr(0, end).c_str(), nullptr);
}
std::optional<float> before_e(std::string const &number) { return before_letter(number, 'e'); }
std::optional<float> before_p(std::string const &number) { return before_letter(number, 'p'); }
std::optional<float> signed_zero(std::string const &number) { return number.starts_with("-") ? -0.0f : 0.0f; }
std::optional<float> unsigned_zero(std::string const &) { return 0.0f; }
std::optional<float> not_a_number(std::string const &) { return std::numeric_limits<float>::quiet_NaN(); }

// The number rounded toward zero, where it is negative and within a long
// double's precision of a tie between the least subnormal floats: of
// -0x1p-150 (between zero and the least) or -0x3p-150; a zero without its
// sign.
std::optional<float> toward_zero_unsigned(std::string const &number)
{
    long double const value = std::strtold(number.c_str(), nullptr);
    return value == -0x1p-150L ? 0.0f : -0x1p-149f;
}
bool near_a_least_tie(std::string const &number)
{
    long double const value = std::strtold(number.c_str(), nullptr);
    return value == -0x1p-150L || value == -0x3p-150L;
}

// A hexadecimal number with a digit other than 0 that rounds to zero.
bool rounds_to_zero(std::string const &number)
{
    std::smatch digits;
    static std::regex const mantissa(R"(-0[xX]([[:xdigit:]]*\.?[[:xdigit:]]*))");
    return std::strtof(number.c_str(), nullptr) == 0.0f && std::regex_search(number, digits, mantissa) &&
           digits[1].str().find_first_not_of("0.") != std::string::npos;
}

} // namespace

std::vector<std::string> const &known_releases()
{
    // Debian 12's and 13's: for Windows, mingw-w64's, whose scanf the
    // programs carry.
    static std::vector<std::string> const releases = {
        "glibc 2.36", "glibc 2.41", "musl 1.2.3", "musl 1.2.5", "msvcrt 10", "msvcrt 12", "ucrt 10", "ucrt 12",
    };
    return releases;
}

std::vector<scanf_departure> const &scanf_departures()
{
    static std::vector<scanf_departure> const rows = {
        {"decimal_exponent_without_digits",
         R"([+-]?(\d+\.?\d*|\.\d+)[eE]([+-](\D|$)|[^\d+-]|$))",
         {{"glibc"}, {"msvcrt"}, {"ucrt"}},
         "the number before the e",
         before_e,
         "-1.5e+"},
        {"hexadecimal_exponent_without_digits",
         R"([+-]?0[xX]([[:xdigit:]]+\.?[[:xdigit:]]*|\.[[:xdigit:]]+)[pP]([+-](\D|$)|[^\d+-]|$))",
         {{"glibc"}, {"msvcrt"}, {"ucrt"}},
         "the number before the p",
         before_p,
         "-0x1.8p+"},
        {"hexadecimal_point_without_digits",
         R"([+-]?0[xX]\.([^[:xdigit:]]|$))",
         {{"glibc"}, {"msvcrt"}, {"ucrt"}},
         "zero, with the number's sign",
         signed_zero,
         "-0x."},
        {"hexadecimal_prefix_then_exponent",
         R"([+-]?0[xX][pP])",
         {{"msvcrt"}, {"ucrt"}},
         "zero, with the number's sign",
         signed_zero,
         "-0xp1"},
        {"unclosed_nan_payload",
         R"([+-]?[nN][aA][nN]\([[:alnum:]_]*([^[:alnum:]_)]|$))",
         {{"glibc", "", "2.41"}, {"msvcrt"}, {"ucrt"}},
         "a NaN",
         not_a_number,
         "nan("},
        // Within a class, musl may still read some inputs by the letter: an
        // exponent so small that it ends the reading early, or a tie itself.
        {"negative_decimal_near_a_tie_of_the_least_subnormals",
         R"(-(?!0[xX])(\d+\.?\d*|\.\d+))",
         {{"musl"}},
         "the number rounded toward zero, and zero without its sign",
         toward_zero_unsigned,
         "-7."
         "0064923216240853546186479164495806564013097093825788587853414194489554134293030074331909418106079101562500000"
         "00001e-46",
         near_a_least_tie},
        {"negative_hexadecimal_underflow",
         R"(-0[xX]([[:xdigit:]]+\.?[[:xdigit:]]*|\.[[:xdigit:]]+))",
         {{"musl"}},
         "zero without its sign, for a number that rounds to zero",
         unsigned_zero,
         "-0x1p-150",
         rounds_to_zero},
    };
    return rows;
}

bool departs_in(scanf_departure const &row, std::string const &release)
{
    auto const &known = known_releases();
    if (std::find(known.begin(), known.end(), release) == known.end())
        return false;
    auto const space = release.find(' ');
    std::string const library = release.substr(0, space);
    std::string const version = release.substr(space + 1);
    return std::any_of(row.departing.begin(), row.departing.end(), [&](departing_releases const &d) {
        return library == d.library && (*d.since == '\0' || !before(version, d.since)) &&
               (*d.before == '\0' || before(version, d.before));
    });
}

scanf_departure const *scanf_departure_of(std::string const &input)
{
    auto const start = input.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string::npos)
        return nullptr;
    std::string const number = input.substr(start);
    for (auto const &row : scanf_departures()) {
        if (departs_in(row, testing_c_library_release()) &&
            std::regex_search(number, std::regex(row.pattern), std::regex_constants::match_continuous) &&
            (row.within == nullptr || row.within(number)))
            return &row;
    }
    return nullptr;
}
