/*
 * Runs charecho and filecopy, whose paths come in as the macros CHARECHO and FILECOPY, and
 * compares what they write, the status they end with and the files they leave. Each test hands its
 * input and its redirections to run() as run_options and reads the outcome from the result. The
 * charecho tests need no files of their own; the filecopy tests start from a folder that their
 * fixture fills anew for each test, so that none sees what another has written. Both halves draw
 * on the same two byte generators at the top.
 */
#include "runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string every_byte_value()
{
    std::string bytes;
    // The counter is an int because a char could not reach 256, and the loop would not end.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// Three megabytes that no buffer size divides, from a fixed seed.
std::string random_bytes()
{
    // The standard fixes the sequence that this generator gives for a seed, so every call returns
    // the same 3145735 bytes and a failure can be repeated.
    std::mt19937 generator(20261216);
    std::string bytes(3 * 1024 * 1024 + 7, '\0');
    for (char &byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

// ---- charecho ------------------------------------------------------------

struct echo_case {
    char const *name;
    std::string input;
};

// GoogleTest finds this by the type's namespace and shows a failing parameter by its name instead
// of dumping the object's bytes.
void PrintTo(echo_case const &c, std::ostream *os) { *os << c.name; }

class charecho_copies : public testing::TestWithParam<echo_case> {};

TEST_P(charecho_copies, its_input_unchanged)
{
    auto const result = run(CHARECHO, {.input = GetParam().input});
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both strings, megabytes of them, on
    // a failure. The sizes tell a copy cut short from one with changed bytes.
    EXPECT_TRUE(result.out == GetParam().input)
        << "output differs from input, " << result.out.size() << " bytes against " << GetParam().input.size();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// The strings with byte 0 are built from lists of characters: a plain literal would end at the
// first zero and leave only "a". Byte 255 is there because, held in a signed char, it equals the
// usual EOF of -1.
INSTANTIATE_TEST_SUITE_P(charecho, charecho_copies,
                         testing::Values(echo_case{"empty", ""}, echo_case{"one_line", "hello, world\n"},
                                         echo_case{"no_final_newline", "first\nlast"},
                                         echo_case{"byte_255_does_not_end_it", std::string{'a', '\xff', 'b', '\xff'}},
                                         echo_case{"byte_0_does_not_end_it", std::string{'a', '\0', 'b', '\0'}},
                                         echo_case{"every_byte_value", every_byte_value()},
                                         echo_case{"three_megabytes", random_bytes()}),
                         [](auto const &info) { return std::string(info.param.name); });

TEST(charecho, reports_failures_on_standard_error_with_status_1)
{
    // A row with neither input nor input_path runs with standard input closed, which is not the
    // same as empty input. The full device appears twice because six bytes fit in an output
    // buffer, where the failure may show only at the flush, while three megabytes do not.
    struct {
        char const *name;
        run_options options;
        char const *message;
    } const cases[] = {
        {"input_is_a_folder", {.input_path = "/"}, "charecho: read error: Is a directory\n"},
        {"input_closed", {}, "charecho: read error: Bad file descriptor\n"},
        {"output_full",
         {.input = "hello\n", .output_path = "/dev/full"},
         "charecho: write error: No space left on device\n"},
        {"output_full_mid_copy",
         {.input = random_bytes(), .output_path = "/dev/full"},
         "charecho: write error: No space left on device\n"},
        {"output_closed", {.input = "hello\n", .close_output = true}, "charecho: write error: Bad file descriptor\n"},
    };
    for (auto const &c : cases) {
        auto const result = run(CHARECHO, c.options);
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, c.message) << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
    }
}

// ---- filecopy ------------------------------------------------------------

std::string const prompts = "Enter name of file to be copied: Enter name of output file: ";
// 284 bytes: the 256 values, a newline and 27 characters with no newline after them.
std::string const source_bytes = every_byte_value() + "\nlast line without a newline";
// The longest name that filecopy takes whole; the cases below put more characters behind it to
// show where the cut falls.
std::string const long_name(63, 'n');

// A folder with a source, an empty file, a subfolder, links to the source and
// an output file that exists already and is longer than the source.
class filecopy_folder : public testing::Test {
protected:
    // The source has to be written before the hard link, which needs an existing file. The
    // symbolic link's target is relative, so it is looked up in the folder that holds the link.
    filecopy_folder()
    {
        write_file(at("src"), source_bytes);
        write_file(at("empty"), "");
        write_file(at(long_name), source_bytes);
        write_file(at("%s%n"), source_bytes);
        // 568 bytes, twice the source: a copy that did not truncate the output would leave 284 of
        // these at its end.
        write_file(at("old"), std::string(2 * source_bytes.size(), 'o'));
        fs::create_directory(at("sub"));
        fs::create_hard_link(at("src"), at("hard"));
        fs::create_symlink("src", at("sym"));
    }

    std::string at(std::string const &name) const { return folder.file(name); }

    // Feeds the typed names to filecopy as standard input and runs it in the folder, so that plain
    // names such as "src" mean the fixture's files.
    run_result copy(std::string const &typed) const
    {
        return run(FILECOPY, {.input = typed, .directory = folder.path()});
    }

    scratch_folder folder;
};

// The last three fields have defaults, so a row can stop after the status; an empty output or
// absent turns its check off.
struct copy_case {
    char const *name;
    std::string typed;
    std::string message; // after the two prompts
    int status;
    std::string output{}; // the file that must hold a copy afterwards
    std::string source{}; // of this file
    std::string absent{}; // a file that must not exist afterwards
};

void PrintTo(copy_case const &c, std::ostream *os) { *os << c.name; }

// The fixture is a testing::Test already, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class filecopy_case : public filecopy_folder, public testing::WithParamInterface<copy_case> {};

TEST_P(filecopy_case, ends_as_expected_and_never_harms_the_source)
{
    auto const &c = GetParam();
    auto const result = copy(c.typed);
    EXPECT_EQ(result.out, prompts + c.message);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, c.status);
    // Checked in every row, above all for those that name one file twice, where opening the output
    // for writing would empty the source.
    EXPECT_TRUE(read_file(at("src")) == source_bytes) << "the source was changed";
    if (!c.output.empty()) {
        EXPECT_TRUE(read_file(at(c.output)) == read_file(at(c.source))) << c.output << " is not a copy";
    }
    if (!c.absent.empty()) {
        // The status of the link itself is asked for, so that even a link that leads nowhere
        // counts as existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(at(c.absent)))) << c.absent << " exists";
    }
}

std::string const copied = "File has been copied.\n";

// Status 1 goes with a source that cannot be opened or read, 2 with an output that is refused or
// fails. Names end at a blank or after 63 characters: 63 n's run together with "dst" give two
// names, and in the second place the "tail" behind them is dropped. A name that was not given is
// empty, hence the two spaces in "Can't open  for reading." /proc/self/mem can be opened, but
// reading from its start fails, which reaches the read error rather than the open error.
INSTANTIATE_TEST_SUITE_P(
    filecopy, filecopy_case,
    testing::Values(
        copy_case{"copies", "src dst\n", copied, 0, "dst", "src"},
        copy_case{"names_on_their_own_lines", "src\ndst\n", copied, 0, "dst", "src"},
        copy_case{"blank_lines_before_names", "\n\n  src\n\n\t dst\n", copied, 0, "dst", "src"},
        copy_case{"existing_output_is_truncated", "src old\n", copied, 0, "old", "src"},
        copy_case{"empty_source", "empty dst\n", copied, 0, "dst", "empty"},
        copy_case{"empty_source_truncates_output", "empty old\n", copied, 0, "old", "empty"},
        copy_case{"space_in_second_name", "src my file\n", copied, 0, "my", "src", "file"},
        copy_case{"name_of_63_characters", long_name + " dst\n", copied, 0, "dst", long_name},
        copy_case{"first_name_too_long_gives_second", long_name + "dst\n", copied, 0, "dst", long_name},
        copy_case{"second_name_too_long_is_cut", "src " + long_name + "tail\n", copied, 0, long_name, "src", "tail"},
        copy_case{"name_like_a_format", "%s%n dst\n", copied, 0, "dst", "%s%n"},
        copy_case{"missing_source", "nosuch dst\n", "Can't open nosuch for reading.\n", 1, {}, {}, "dst"},
        copy_case{
            "missing_source_named_like_a_format", "%s%x%n dst\n", "Can't open %s%x%n for reading.\n", 1, {}, {}, "dst"},
        copy_case{"source_is_a_folder", "sub dst\n", "Can't open sub for reading.\n", 1, {}, {}, "dst"},
        copy_case{"output_in_missing_folder", "src nosuch/dst\n", "Can't open nosuch/dst for writing.\n", 2},
        copy_case{"output_is_a_folder", "src sub\n", "Can't open sub for writing.\n", 2},
        copy_case{"same_name_twice", "src src\n", "src and src are the same file.\n", 2},
        copy_case{"same_file_by_path", "src ./src\n", "src and ./src are the same file.\n", 2},
        copy_case{"same_file_by_hard_link", "src hard\n", "src and hard are the same file.\n", 2},
        copy_case{"same_file_by_symbolic_link", "src sym\n", "src and sym are the same file.\n", 2},
        copy_case{"symbolic_link_to_same_file", "sym src\n", "sym and src are the same file.\n", 2},
        copy_case{"no_names", "", "Can't open  for reading.\n", 1},
        copy_case{"only_blanks", " \n\n\t", "Can't open  for reading.\n", 1},
        copy_case{"no_second_name", "src\n", "Can't open  for writing.\n", 2},
        copy_case{"unreadable_source", "/proc/self/mem dst\n", "Can't read /proc/self/mem.\n", 1},
        copy_case{"output_full", "src /dev/full\n", "Can't write /dev/full.\n", 2}),
    [](auto const &info) { return std::string(info.param.name); });

TEST_F(filecopy_folder, copies_megabytes_exactly)
{
    std::string const bytes = random_bytes();
    write_file(at("big"), bytes);
    auto const result = copy("big dst\n");
    EXPECT_EQ(result.out, prompts + copied);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(read_file(at("dst")) == bytes);
}

TEST_F(filecopy_folder, reports_a_full_device_mid_copy)
{
    // Far more than a buffer holds, so writes fail while source bytes are still to come; the
    // table's row for a full device has only 284 bytes to write.
    write_file(at("big"), random_bytes());
    auto const result = copy("big /dev/full\n");
    EXPECT_EQ(result.out, prompts + "Can't write /dev/full.\n");
    EXPECT_EQ(result.status, 2);
}

TEST_F(filecopy_folder, closed_input_is_a_missing_name)
{
    // With no input set, standard input is closed, whereas the table's "no_names" row has it open
    // but empty; both must end alike.
    auto const result = run(FILECOPY, {.directory = folder.path()});
    EXPECT_EQ(result.out, prompts + "Can't open  for reading.\n");
    EXPECT_EQ(result.status, 1);
}

// Lost prompts and messages are reported, but the status still tells how the
// copy went.
TEST_F(filecopy_folder, lost_standard_output_does_not_change_the_status)
{
    struct {
        char const *name;
        run_options options;
        char const *message;
    } const cases[] = {
        {"full",
         {.input = "src dst\n", .output_path = "/dev/full"},
         "filecopy: write error: No space left on device\n"},
        {"closed", {.input = "src dst\n", .close_output = true}, "filecopy: write error: Bad file descriptor\n"},
    };
    // Taken by value, because the rows are const and the folder's path has to be filled in for
    // each run.
    for (auto c : cases) {
        // Without this, the copy left by the first row would satisfy the second row's check.
        // Removing a file that is not there is no error.
        fs::remove(at("dst"));
        c.options.directory = folder.path();
        auto const result = run(FILECOPY, c.options);
        EXPECT_EQ(result.err, c.message) << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_TRUE(read_file(at("dst")) == source_bytes) << c.name;
    }
}

} // namespace
