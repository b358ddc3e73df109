/*
 * Finds out whether the C library under test reads a given input in a way of its own, and which
 * table row describes that. scanf_departure_of skips leading blanks, then takes the rows in order,
 * asking departs_in about the release before it tries the pattern. Releases are written as
 * library, space, version, and are split at that space.
 */
#include "scanf_departures.h"

#include <algorithm>
#include <regex>
#include <sstream>

#include "runner.h"

namespace {

// The numbers of a release, "2.36" as {2, 36}.
std::vector<long> numbers_of(std::string const &version)
{
    std::vector<long> numbers;
    std::istringstream split(version);
    // Each part must begin with a number, or std::stol throws.
    for (std::string part; std::getline(split, part, '.');)
        numbers.push_back(std::stol(part));
    return numbers;
}

// Compares number by number: 2.9 comes before 2.36, as 9 is less than 36, though as text it would
// come after.
bool before(std::string const &version, std::string const &other) { return numbers_of(version) < numbers_of(other); }

} // namespace

// departs_in answers false for a release that is not listed here, so a new one has to be added
// before any row can apply to it.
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
    // The first row that applies is the one returned, so a broad pattern placed early hides later
    // ones.
    static std::vector<scanf_departure> const rows = {
        {"decimal_exponent_without_digits",
         R"([+-]?(\d+\.?\d*|\.\d+)[eE][+-]?(\D|$))",
         {{"glibc"}, {"msvcrt"}, {"ucrt"}},
         "the number before the e",
         "1e"},
        {"hexadecimal_exponent_without_digits",
         R"([+-]?0[xX]([[:xdigit:]]+\.?[[:xdigit:]]*|\.[[:xdigit:]]+)[pP][+-]?(\D|$))",
         {{"glibc"}, {"msvcrt"}, {"ucrt"}},
         "the number before the p",
         "0x1p+"},
        {"hexadecimal_point_without_digits",
         R"([+-]?0[xX]\.([^[:xdigit:]]|$))",
         {{"glibc"}, {"msvcrt"}, {"ucrt"}},
         "zero",
         "0x."},
        {"hexadecimal_prefix_then_exponent", R"([+-]?0[xX][pP])", {{"msvcrt"}, {"ucrt"}}, "zero", "0xp1"},
        {"unclosed_nan_payload",
         R"([+-]?[nN][aA][nN]\([[:alnum:]_]*([^[:alnum:]_)]|$))",
         {{"glibc", "", "2.41"}, {"msvcrt"}, {"ucrt"}},
         "nan",
         "nan("},
        {"negative_hexadecimal_underflow",
         R"(-0[xX][[:xdigit:]]*\.?[[:xdigit:]]*[pP]-\d)",
         {{"musl"}},
         "zero without its sign",
         "-0x1p-150"},
    };
    return rows;
}

bool departs_in(scanf_departure const &row, std::string const &release)
{
    auto const &known = known_releases();
    if (std::find(known.begin(), known.end(), release) == known.end())
        return false;
    // The space is there, because the release has just been found in the known list.
    auto const space = release.find(' ');
    std::string const library = release.substr(0, space);
    std::string const version = release.substr(space + 1);
    // since is included and before is not: {"glibc", "", "2.41"} takes in 2.36 but not 2.41. An
    // empty bound sets no limit.
    return std::any_of(row.departing.begin(), row.departing.end(), [&](departing_releases const &d) {
        return library == d.library && (*d.since == '\0' || !before(version, d.since)) &&
               (*d.before == '\0' || before(version, d.before));
    });
}

scanf_departure const *scanf_departure_of(std::string const &input)
{
    // The blanks that scanf itself skips before a number; an input of nothing else has no
    // departure.
    auto const start = input.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string::npos)
        return nullptr;
    for (auto const &row : scanf_departures()) {
        if (departs_in(row, testing_c_library_release()) &&
            std::regex_search(input.begin() + static_cast<std::ptrdiff_t>(start), input.end(), std::regex(row.pattern),
                              std::regex_constants::match_continuous))
            return &row;
    }
    return nullptr;
}
