// filecopy and the names it reads: long ones, cut at the limit or at a NUL
// byte, and every byte a name may hold, through a pipe or from a file.
#include "copying.h"
#include "fifo_peer.h"
#include "filecopy_folder.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A name cut at the limit, or at a NUL byte, is refused before any file is
// touched: its first part may name an unrelated file, and the rest of a long
// one must not become the next name.
struct long_name_case {
    std::string name;
    std::string typed;
    std::string out;
    int status;
    std::string created{}; // the one new file, a copy of the source
};

void PrintTo(long_name_case const &c, std::ostream *os) { *os << c.name; }

class filecopy_long_name : public filecopy_folder, public testing::WithParamInterface<long_name_case> {};

TEST_P(filecopy_long_name, is_refused_unless_it_fits)
{
    auto const &c = GetParam();
    write_file(at("victim1"), "not to be overwritten\n");
    write_file(at("ou"), "precious\n");
    write_file(at("sr"), "not named\n");
    auto expected = files();
    if (!c.created.empty())
        expected[c.created] = source_bytes;

    auto const result = copy(c.typed);
    EXPECT_EQ(result.out, text(c.out));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(files(), expected);
}

std::string too_long(std::string const &shown)
{
    return "Name " + shown + "... is longer than " + std::to_string(name_limit) + " bytes.\n";
}
std::string const other_long_name(name_limit, 'm');

std::vector<long_name_case> long_name_cases()
{
    std::vector<long_name_case> cases = {
        {"first_at_the_limit", long_name + " out\n", prompts + copied, 0, "out"},
        {"first_a_byte_over", long_name + "x out\n", first_prompt + too_long(long_name), 1},
        {"first_far_over", long_name + "victim1 out\n", first_prompt + too_long(long_name), 1},
        {"first_a_byte_over_at_the_end", long_name + "x", first_prompt + too_long(long_name), 1},
        {"second_at_the_limit", "src " + other_long_name + "\n", prompts + copied, 0, other_long_name},
        {"second_at_the_limit_at_the_end", "src " + other_long_name, prompts + copied, 0, other_long_name},
        {"second_a_byte_over", "src " + long_name + "x\n", prompts + too_long(long_name), 2},
        {"second_a_byte_over_with_no_file_of_its_first_part", "src " + other_long_name + "x\n",
         prompts + too_long(other_long_name), 2},
        {"second_far_over", "src " + long_name + "victim1\n", prompts + too_long(long_name), 2},
        // Typed with Ctrl-@, or in a generated file of names.
        {"first_holds_a_nul", std::string("sr\0c out\n", 8), first_prompt + "Name sr... holds a NUL byte.\n", 1},
        {"second_holds_a_nul", std::string("src ou\0t\n", 9), prompts + "Name ou... holds a NUL byte.\n", 2},
        {"second_holds_a_nul_at_its_start", std::string("src \0ou\n", 8), prompts + "Name ... holds a NUL byte.\n", 2},
        // Bytes that are no UTF-8 are cut where the limit falls.
        {"second_a_byte_over_of_no_utf8", "src " + std::string(name_limit + 1, '\x80') + "\n",
         prompts + too_long(std::string(name_limit, '\x80')), 2},
        // 0xC0 leads no character (an overlong one would start with it), but
        // by its bits it leads two bytes: it is not shown cut from its second.
        {"second_an_overlong_lead_byte_at_the_limit", "src " + std::string(name_limit - 1, 'a') + "\xc0\x80\n",
         prompts + too_long(std::string(name_limit - 1, 'a')), 2},
    };
    // The limit counts bytes, and the line that shows a longer name cuts no
    // character in two: characters of each width, with the lowest lead byte
    // of their width and a common one, after as many ASCII bytes as put the
    // limit at each of their bytes; and as many whole ones as fill it.
    struct {
        char const *name;
        std::string character;
        bool in_names; // taken in a name everywhere (U+0080 and U+0800 are controls and unassigned)
    } const characters[] = {
        {"u0080", "\xc2\x80", false},   {"e_acute", "\xc3\xa9", true},         {"u0800", "\xe0\xa0\x80", false},
        {"euro", "\xe2\x82\xac", true}, {"u10000", "\xf0\x90\x80\x80", false}, {"emoji", "\xf0\x9f\x98\x80", true},
    };
    for (auto const &[name, character, in_names] : characters) {
        std::size_t const width = character.size();
        for (std::size_t before = 0; before < width; ++before) {
            std::string typed(before, 'a');
            while (typed.size() <= name_limit)
                typed += character;
            std::size_t const shown = before + (name_limit - before) / width * width;
            // How many of the bytes of the character that the limit falls in
            // are within it: 0, where none is cut.
            std::string const within = std::to_string((name_limit - before) % width);
            cases.push_back({std::string(name) + "_over_the_limit_with_" + within + "_bytes_of_one_within",
                             "src " + typed + "\n", prompts + too_long(typed.substr(0, shown)), 2});
        }
        if (in_names) {
            std::string filling(name_limit % width, 'a');
            while (filling.size() < name_limit)
                filling += character;
            cases.push_back(
                {std::string(name) + "_filling_the_limit", "src " + filling + "\n", prompts + copied, 0, filling});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(filecopy, filecopy_long_name, testing::ValuesIn(long_name_cases()),
                         [](auto const &info) { return info.param.name; });

// A name is taken byte for byte, whether it comes through a pipe or from a
// file, or refused. On Windows the names' stream is binary, so that 0x1A
// ends no name, and a name that is not UTF-8 is refused: the C runtime would
// put U+FFFD in place of its bad bytes, a name that nobody typed. Windows
// takes no control character in a file name.
struct name_bytes_case {
    char const *name;
    std::string typed;
    std::string out;
    std::string err;
    int status;
    std::string created{};     // the one new file, a copy of src
    std::string windows_out{}; // where Windows differs: after the prompts
    std::string windows_err{};
    int windows_status = 0;
};

void PrintTo(name_bytes_case const &c, std::ostream *os) { *os << c.name; }

class filecopy_name_bytes : public filecopy_folder, public testing::WithParamInterface<name_bytes_case> {};

TEST_P(filecopy_name_bytes, are_taken_as_typed_or_refused)
{
    auto const &c = GetParam();
    // Files under the names that a cut or a replaced byte would make.
    for (char const *decoy : {"ou", "sr", "out\ufffd", "x\ufffd", "x"})
        write_file(at(decoy), "not named\n");
    bool const windows = testing_windows_programs() && !c.windows_out.empty();
    auto expected = files();
    if (!windows && !c.created.empty())
        expected[c.created] = source_bytes;

    scratch_folder names;
    write_file(names.file("names"), c.typed);
    for (run_options const &options : {run_options{.input = c.typed, .directory = folder.path()},
                                       run_options{.input_path = names.file("names"), .directory = folder.path()}}) {
        auto const result = run(FILECOPY, options);
        bool const from_a_file = !options.input_path.empty();
        EXPECT_EQ(result.out, text(windows ? c.windows_out : c.out)) << from_a_file;
        EXPECT_EQ(diagnostic(result.err), diagnostic(windows ? c.windows_err : c.err)) << from_a_file;
        EXPECT_EQ(result.status, windows ? c.windows_status : c.status) << from_a_file;
        EXPECT_EQ(files(), expected) << from_a_file;
    }
}

INSTANTIATE_TEST_SUITE_P(
    filecopy, filecopy_name_bytes,
    testing::Values(name_bytes_case{"control_z_in_the_source",
                                    "sr\x1a"
                                    "c out\n",
                                    prompts + "Can't open sr\x1a"
                                              "c for reading.\n",
                                    "filecopy: sr\x1a"
                                    "c: No such file or directory\n",
                                    1},
                    name_bytes_case{"control_z_in_the_output",
                                    "src ou\x1a"
                                    "t\n",
                                    prompts + copied, "", 0,
                                    "ou\x1a"
                                    "t",
                                    prompts + "Can't open ou\x1a"
                                              "t for writing.\n",
                                    "filecopy: ou\x1a"
                                    "t: Invalid argument\n",
                                    2},
                    name_bytes_case{"output_not_utf8", "src out\xfe\n", prompts + copied, "", 0, "out\xfe",
                                    prompts + "Name out... holds a byte that is not UTF-8.\n", "", 2},
                    name_bytes_case{"output_not_utf8_from_its_first_byte", "src \xfe\n", prompts + copied, "", 0,
                                    "\xfe", prompts + "Name ... holds a byte that is not UTF-8.\n", "", 2},
                    name_bytes_case{"source_not_utf8",
                                    "x\xff dst\n",
                                    prompts + "Can't open x\xff for reading.\n",
                                    "filecopy: x\xff: No such file or directory\n",
                                    1,
                                    {},
                                    first_prompt + "Name x... holds a byte that is not UTF-8.\n",
                                    "",
                                    1},
                    name_bytes_case{"both_not_utf8",
                                    "x\xff x\xfe\n",
                                    prompts + "Can't open x\xff for reading.\n",
                                    "filecopy: x\xff: No such file or directory\n",
                                    1,
                                    {},
                                    first_prompt + "Name x... holds a byte that is not UTF-8.\n",
                                    "",
                                    1},
                    name_bytes_case{"cut_utf8_character", "src \u00e9\xc3\n", prompts + copied, "", 0, "\u00e9\xc3",
                                    prompts + "Name \u00e9... holds a byte that is not UTF-8.\n", "", 2},
                    name_bytes_case{"utf8_names", "src caf\u00e9_\u0434\u0430\u043d\u043d\u044b\u0435\n",
                                    prompts + copied, "", 0, "caf\u00e9_\u0434\u0430\u043d\u043d\u044b\u0435"}),
    [](auto const &info) { return std::string(info.param.name); });

} // namespace
