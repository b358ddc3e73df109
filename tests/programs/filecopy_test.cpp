#include "copying.h"
#include "fifo_peer.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string const source_bytes = every_byte_value() + "\nlast line without a newline";
std::string const long_name(name_limit, 'n');

// A folder with a source, an empty file, a subfolder, links to the source and
// an output file that exists already and is longer than the source.
class filecopy_folder : public testing::Test {
protected:
    filecopy_folder()
    {
        write_file(at("src"), source_bytes);
        write_file(at("empty"), "");
        write_file(at("ends"), line_ends_and_control_z);
        write_file(at(long_name), source_bytes);
        write_file(at("%s%n"), source_bytes);
        write_file(at("old"), std::string(2 * source_bytes.size(), 'o'));
        fs::create_directory(at("sub"));
        fs::create_hard_link(at("src"), at("hard"));
        fs::create_symlink("src", at("sym"));
        fs::create_symlink("missing", at("nowhere"));
        fs::create_symlink("sym", at("sym2"));
        fs::create_symlink("old", at("to_old"));
        // A hole of a mebibyte between two ends.
        write_file(at("sparse"), "head");
        fs::resize_file(at("sparse"), 1 << 20);
        std::ofstream(at("sparse"), std::ios::binary | std::ios::app) << "tail";
    }

    std::string at(std::string const &name) const { return folder.file(name); }

    run_result copy(std::string const &typed) const
    {
        return run(FILECOPY, {.input = typed, .directory = folder.path()});
    }

    std::map<std::string, std::string> files() const { return folder_contents(folder.path()); }

    scratch_folder folder;
};

// The folder's tests that need what some targets lack (tests/CMakeLists.txt).
class filecopy_with_closable_standard_descriptors : public filecopy_folder {};
class filecopy_with_fifos : public filecopy_folder {};
class filecopy_with_nonblocking_pipes : public filecopy_folder {};
class filecopy_with_permission_bits : public filecopy_folder {};
class filecopy_with_posix_file_tree : public filecopy_folder {};
class filecopy_with_preloaded_buffering : public filecopy_folder {};

struct copy_case {
    char const *name;
    std::string typed;
    std::string message; // after the two prompts
    std::string err;     // on standard error: the cause
    int status;
    std::string output{}; // the file that must hold a copy afterwards
    std::string source{}; // of this file
    std::string absent{}; // a file that must not exist afterwards
};

void PrintTo(copy_case const &c, std::ostream *os) { *os << c.name; }

class filecopy_case : public filecopy_folder, public testing::WithParamInterface<copy_case> {};

TEST_P(filecopy_case, ends_as_expected_and_never_harms_the_source)
{
    auto const &c = GetParam();
    auto const result = copy(c.typed);
    EXPECT_EQ(result.out, text(prompts + c.message));
    EXPECT_EQ(diagnostic(result.err), diagnostic(c.err));
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(read_file(at("src")) == source_bytes) << "the source was changed";
    if (!c.output.empty()) {
        EXPECT_TRUE(read_file(at(c.output)) == read_file(at(c.source))) << c.output << " is not a copy";
    }
    if (!c.absent.empty()) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(at(c.absent)))) << c.absent << " exists";
    }
}

INSTANTIATE_TEST_SUITE_P(
    filecopy, filecopy_case,
    testing::Values(
        copy_case{"copies", "src dst\n", copied, "", 0, "dst", "src"},
        copy_case{"names_on_their_own_lines", "src\ndst\n", copied, "", 0, "dst", "src"},
        copy_case{"blank_lines_before_names", "\n\n  src\n\n\t dst\n", copied, "", 0, "dst", "src"},
        copy_case{"names_ended_by_carriage_returns", "src\r\ndst\r\n", copied, "", 0, "dst", "src"},
        copy_case{"existing_output_is_truncated", "src old\n", copied, "", 0, "old", "src"},
        copy_case{"empty_source", "empty dst\n", copied, "", 0, "dst", "empty"},
        copy_case{"empty_source_truncates_output", "empty old\n", copied, "", 0, "old", "empty"},
        copy_case{"line_ends_and_control_z_kept", "ends dst\n", copied, "", 0, "dst", "ends"},
        copy_case{"space_in_second_name", "src my file\n", copied, "", 0, "my", "src", "file"},
        copy_case{"name_like_a_format", "%s%n dst\n", copied, "", 0, "dst", "%s%n"},
        // Cases of peers' suites. coreutils tests/cp/sparse.sh; FreeBSD
        // cp_test sparse_leading_hole, sparse_multi_hole: holes read as zeros.
        copy_case{"sparse_source", "sparse dst\n", copied, "", 0, "dst", "sparse"},
        // NetBSD t_cp file_over_link: the file that a link leads to is written.
        copy_case{"output_is_a_link_to_another_file", "src to_old\n", copied, "", 0, "old", "src"},
        // NetBSD t_cp link_to_file: a link as the source copies its file.
        copy_case{"source_is_a_link", "sym dst\n", copied, "", 0, "dst", "src"},
        // coreutils tests/cp/dir-vs-file.sh; NetBSD t_cp dir_to_file.
        copy_case{"missing_source",
                  "nosuch dst\n",
                  "Can't open nosuch for reading.\n",
                  "filecopy: nosuch: No such file or directory\n",
                  1,
                  {},
                  {},
                  "dst"},
        copy_case{"missing_source_named_like_a_format",
                  "%s%x%n dst\n",
                  "Can't open %s%x%n for reading.\n",
                  "filecopy: %s%x%n: No such file or directory\n",
                  1,
                  {},
                  {},
                  "dst"},
        copy_case{"source_is_a_folder",
                  "sub dst\n",
                  "Can't open sub for reading.\n",
                  "filecopy: sub: Is a directory\n",
                  1,
                  {},
                  {},
                  "dst"},
        copy_case{"output_in_missing_folder", "src nosuch/dst\n", "Can't open nosuch/dst for writing.\n",
                  "filecopy: nosuch/dst: No such file or directory\n", 2},
        // coreutils tests/cp/dir-vs-file.sh copies into a folder named as
        // the target; here the output is one file named, and a folder is none.
        copy_case{"output_is_a_folder", "src sub\n", "Can't open sub for writing.\n", "filecopy: sub: Is a directory\n",
                  2},
        // coreutils tests/cp/thru-dangling.sh: written through, such a link
        // would make a file that nobody named; GNU cp refuses it too.
        copy_case{"output_is_a_link_that_leads_nowhere",
                  "src nowhere\n",
                  "Can't open nowhere for writing.\n",
                  "filecopy: nowhere: No such file or directory\n",
                  2,
                  {},
                  {},
                  "missing"},
        // coreutils tests/cp/same-file.sh; FreeBSD cp_test matching_srctgt,
        // matching_srctgt_link: cp refuses a file copied onto itself.
        copy_case{"same_name_twice", "src src\n", "src and src are the same file.\n", "", 2},
        copy_case{"same_file_by_path", "src ./src\n", "src and ./src are the same file.\n", "", 2},
        copy_case{"same_file_by_hard_link", "src hard\n", "src and hard are the same file.\n", "", 2},
        copy_case{"same_file_by_symbolic_link", "src sym\n", "src and sym are the same file.\n", "", 2},
        copy_case{"symbolic_link_to_same_file", "sym src\n", "sym and src are the same file.\n", "", 2},
        copy_case{"links_to_links_to_same_file", "sym2 sym\n", "sym2 and sym are the same file.\n", "", 2},
        copy_case{"no_names", "", "Can't open  for reading.\n", "filecopy: no name was given\n", 1},
        copy_case{"only_blanks", " \n\n\t", "Can't open  for reading.\n", "filecopy: no name was given\n", 1},
        copy_case{"no_second_name", "src\n", "Can't open  for writing.\n", "filecopy: no name was given\n", 2},
        copy_case{"unreadable_source", "/proc/self/mem dst\n", "Can't read /proc/self/mem.\n",
                  "filecopy: /proc/self/mem: Input/output error\n", 1},
        copy_case{"output_full", "src /dev/full\n", "Can't write /dev/full.\n",
                  "filecopy: /dev/full: No space left on device\n", 2}),
    [](auto const &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(filecopy_with_posix_file_tree, filecopy_case,
                         testing::Values(
                             // FreeBSD cp_test chrdev: a device as the source, here the empty one.
                             copy_case{"character_device_source_truncates", "/dev/null old\n", copied, "", 0, "old",
                                       "empty"},
                             copy_case{"output_is_the_root_folder", "src /\n", "Can't open / for writing.\n",
                                       "filecopy: /: Is a directory\n", 2},
                             // The names were read through the same pipe: what follows them in it
                             // is already in the program's buffer, and the copy would be empty.
                             copy_case{"source_is_the_standard_input_pipe",
                                       "/dev/stdin out\nDATA\n",
                                       "/dev/stdin is the standard input that holds the names.\n",
                                       "",
                                       1,
                                       {},
                                       {},
                                       "out"}),
                         [](auto const &info) { return std::string(info.param.name); });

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

std::string const first_prompt = std::string(source_prompt);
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

// The cause of a refusal, as the C library words it: for a folder that may
// not be written, permission denied. Root may write anywhere, so as root the
// program runs without the capabilities that override permissions; as
// another user it could not reach a program built in a private folder.
TEST_F(filecopy_with_permission_bits, says_why_a_folder_cannot_be_written)
{
    fs::create_directory(at("locked"));
    fs::permissions(at("locked"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    run_options options{.input = "src locked/dst\n", .directory = folder.path()};
    if (::geteuid() == 0)
        options.tracer = {"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                          "--bounding-set=-dac_override,-dac_read_search"};
    auto const result = run(FILECOPY, options);
    EXPECT_EQ(result.out, prompts + "Can't open locked/dst for writing.\n");
    EXPECT_EQ(result.err, "filecopy: locked/dst: Permission denied\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(fs::exists(at("locked/dst")));
}

// A new output gets the source's permission bits less the umask, as cp gives
// them, from the moment it is made: a private file is never copied open to
// all. An existing output keeps its own.
TEST_F(filecopy_with_permission_bits, gives_a_new_output_the_permissions_of_its_source)
{
    struct {
        char const *name; // and the peer test it comes from
        fs::perms source;
        char const *umask;
        char const *output; // made afresh, or existing with these permissions
        fs::perms existing;
        fs::perms expected;
    } const cases[] = {
        // coreutils tests/cp/perm.sh; NetBSD t_cp file_to_file_simple
        {"private_source", fs::perms(0600), "022", "new", fs::perms::none, fs::perms(0600)},
        {"program", fs::perms(0755), "022", "new", fs::perms::none, fs::perms(0755)},
        {"umask_077", fs::perms(0644), "077", "new", fs::perms::none, fs::perms(0600)},
        {"umask_000", fs::perms(0664), "000", "new", fs::perms::none, fs::perms(0664)},
        {"read_only_source", fs::perms(0444), "022", "new", fs::perms::none, fs::perms(0444)},
        // coreutils tests/cp/perm.sh: set-user-ID is not carried over by a plain copy
        {"set_user_id_dropped", fs::perms(04755), "022", "new", fs::perms::none, fs::perms(0755)},
        {"existing_output_keeps_its_own", fs::perms(0600), "022", "old", fs::perms(0664), fs::perms(0664)},
    };
    for (auto const &c : cases) {
        fs::remove(at("new"));
        write_file(at("old"), "an older file\n");
        if (c.existing != fs::perms::none)
            fs::permissions(at("old"), c.existing);
        fs::permissions(at("src"), c.source);
        auto const result =
            run(FILECOPY, {.tracer = {"sh", "-c", std::string("umask ") + c.umask + "; exec \"$@\"", "sh"},
                           .input = std::string("src ") + c.output + "\n",
                           .directory = folder.path()});
        EXPECT_EQ(result.out, prompts + copied) << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(fs::status(at(c.output)).permissions(), c.expected) << c.name;
        EXPECT_TRUE(read_file(at(c.output)) == source_bytes) << c.name;
    }
    fs::permissions(at("src"), fs::perms(0644));
}

// Standard streams closed at start: no file that the program opens takes
// their place, so none receives its prompts or messages (coreutils
// tests/cat/cat-distinct-err.sh, with the streams closed).
TEST_F(filecopy_with_closable_standard_descriptors, keeps_its_messages_out_of_files_when_standard_streams_are_closed)
{
    struct {
        char const *name;
        std::string typed;
        int status;
        char const *output;
        std::string expected;
    } const cases[] = {
        {"read_error", "/proc/self/mem out\n", 1, "out", ""},
        {"copied", "src out\n", 0, "out", source_bytes},
        {"same_file", "src hard\n", 2, "hard", source_bytes},
    };
    for (auto const &c : cases) {
        fs::remove(at("out"));
        for (bool const close_error : {false, true}) {
            // valgrind keeps a closed descriptor 2 for its own messages, and
            // refuses the program a file there (EMFILE).
            if (close_error && std::ranges::count(wrapper(), "valgrind") != 0)
                continue;
            auto const result =
                run(FILECOPY,
                    {.input = c.typed, .directory = folder.path(), .close_output = true, .close_error = close_error});
            EXPECT_EQ(result.status, c.status) << c.name;
            EXPECT_TRUE(read_file(at(c.output)) == c.expected) << c.name << ": " << read_file(at(c.output));
            EXPECT_TRUE(read_file(at("src")) == source_bytes) << c.name;
        }
    }
}

// A closed standard stream, named as the source by its own name, is the null
// device that holds its place: an empty file.
TEST_F(filecopy_with_closable_standard_descriptors, copies_a_closed_standard_stream_named_as_the_source_as_empty)
{
    struct {
        char const *source;
        bool close_output;
        bool close_error;
        std::string out;
        std::string err;
    } const cases[] = {
        {"/dev/stdout", true, false, "", "filecopy: write error: Bad file descriptor\n"},
        {"/dev/stderr", false, true, prompts + copied, ""},
    };
    for (auto const &c : cases) {
        if (c.close_error && std::ranges::count(wrapper(), "valgrind") != 0)
            continue; // valgrind's own descriptor 2, as above
        auto const result = run(FILECOPY, {.input = std::string(c.source) + " dst\n",
                                           .directory = folder.path(),
                                           .close_output = c.close_output,
                                           .close_error = c.close_error});
        EXPECT_EQ(result.out, c.out) << c.source;
        EXPECT_EQ(diagnostic(result.err), diagnostic(c.err)) << c.source;
        EXPECT_EQ(result.status, 0) << c.source;
        EXPECT_EQ(read_file(at("dst")), "") << c.source;
        fs::remove(at("dst"));
    }
}

// The FIFO that held the names, named as the source, has no writer left:
// opening it would wait for ever. It is refused without opening it.
TEST_F(filecopy_with_fifos, refuses_the_fifo_of_the_names_without_waiting)
{
    ASSERT_EQ(::mkfifo(at("ff").c_str(), 0600), 0);
    fifo_peer writer(at("ff"), O_WRONLY, writing({{"ff out\n"}}));
    auto const result = run(FILECOPY, {.input_path = at("ff"), .directory = folder.path(), .time_limit = 20s});
    writer.join();
    release_reader_of(at("ff"));
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, prompts + "ff is the standard input that holds the names.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(fs::exists(at("out")));
}

// A FIFO as the source is read once its writer has come, as if its open had
// waited for one: read at once, it would seem empty.
TEST_F(filecopy_with_fifos, copies_from_a_fifo_whose_writer_comes_later)
{
    ASSERT_EQ(::mkfifo(at("ff").c_str(), 0600), 0);
    fifo_peer writer(at("ff"), O_WRONLY, writing({{"late\n"}}), 500ms);
    auto const result = run(FILECOPY, {.input = "ff out\n", .directory = folder.path(), .time_limit = 20s});
    // A writer that came too late for the program waits for a reader.
    int const reader = ::open(at("ff").c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    ::close(reader);
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, prompts + copied);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(at("out")), "late\n");
}

// A FIFO whose writer pauses between two writes is read whole: the source
// is blocking again once its writer has come, or the pause would end the
// copy halfway, "Resource temporarily unavailable".
TEST_F(filecopy_with_fifos, copies_a_fifo_whose_writer_pauses_between_writes)
{
    ASSERT_EQ(::mkfifo(at("ff").c_str(), 0600), 0);
    fifo_peer writer(at("ff"), O_WRONLY, writing({{"first\n", 300ms}, {"second\n"}}));
    auto const result = run(FILECOPY, {.input = "ff out\n", .directory = folder.path(), .time_limit = 20s});
    release_reader_of(at("ff"));
    writer.join();
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, prompts + copied);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(at("out")), "first\nsecond\n");
}

// A copy from a FIFO into a full device: the cause is the failed write's,
// whatever the close of the FIFO did to errno after it.
TEST_F(filecopy_with_fifos, names_the_cause_of_a_failed_write_from_a_fifo)
{
    ASSERT_EQ(::mkfifo(at("ff").c_str(), 0600), 0);
    fifo_peer writer(at("ff"), O_WRONLY, writing({{std::string(200000, '\0')}}));
    auto const result = run(FILECOPY, {.input = "ff /dev/full\n", .directory = folder.path(), .time_limit = 20s});
    release_reader_of(at("ff"));
    writer.join();
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, prompts + "Can't write /dev/full.\n");
    EXPECT_EQ(diagnostic(result.err), diagnostic("filecopy: /dev/full: No space left on device\n"));
    EXPECT_EQ(result.status, 2);
}

TEST_F(filecopy_folder, copies_megabytes_exactly)
{
    std::string const bytes = random_bytes();
    write_file(at("big"), bytes);
    auto const result = copy("big dst\n");
    EXPECT_EQ(result.out, text(prompts + copied));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(read_file(at("dst")) == bytes);
}

TEST_F(filecopy_folder, reports_a_full_device_mid_copy)
{
    write_file(at("big"), random_bytes());
    auto const result = copy("big /dev/full\n");
    EXPECT_EQ(result.out, text(prompts + "Can't write /dev/full.\n"));
    EXPECT_EQ(result.status, 2);
}

// A standard input that fails is no end of a name: what was read of it may be
// only part of the name. Closed, or non-blocking with only part of the names
// there yet.
TEST_F(filecopy_folder, reports_a_failing_standard_input_and_touches_no_file)
{
    struct {
        char const *name;
        run_options options;
        std::string out;
        std::string message;
        int status;
    } const cases[] = {
        {"closed", {}, first_prompt, scanf_error("filecopy", "Bad file descriptor"), 1},
        {"folder", {.input_path = "/"}, first_prompt, scanf_error("filecopy", "Is a directory"), 1},
        // The read's own cause, or none, and not that of the lost prompt.
        {"folder_after_a_lost_prompt",
         {.input_path = "/", .close_output = true},
         "",
         scanf_error("filecopy", "Is a directory") + text("filecopy: write error: Bad file descriptor\n"),
         1},
    };
    auto const before = files();
    for (auto c : cases) {
        c.options.directory = folder.path();
        auto const result = run(FILECOPY, c.options);
        EXPECT_EQ(result.out, text(c.out)) << c.name;
        EXPECT_EQ(result.err, c.message) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(files(), before) << c.name;
    }
}

// Standard streams closed at start, in every combination: the program goes
// on with the streams it has, and what it could not say changes no status.
// (Under Wine, a Linux process with descriptors 0 and 2 closed ends with
// status 0 whatever the Windows program returned.)
TEST_F(filecopy_with_closable_standard_descriptors, goes_on_with_any_standard_streams_closed)
{
    std::string const read_error = scanf_error("filecopy", "Bad file descriptor");
    std::string const write_error = text("filecopy: write error: Bad file descriptor\n");
    struct {
        char const *closed; // input, output, error
        std::string out;
        std::string err;
        int status;
    } const cases[] = {
        {"input", first_prompt, read_error, 1}, {"output", "", write_error, 0},
        {"error", prompts + copied, "", 0},     {"input output", "", read_error + write_error, 1},
        {"input error", first_prompt, "", 1},   {"output error", "", "", 0},
        {"input output error", "", "", 1},
    };
    for (auto const &c : cases) {
        std::string const closed = std::string(" ") + c.closed + " ";
        bool const close_error = closed.find(" error ") != std::string::npos;
        // valgrind keeps a closed descriptor 2 for its own messages, and
        // refuses the program a file there (EMFILE).
        if (close_error && std::ranges::count(wrapper(), "valgrind") != 0)
            continue;
        fs::remove(at("dst"));
        run_options options{.directory = folder.path(),
                            .close_output = closed.find(" output ") != std::string::npos,
                            .close_error = close_error};
        if (closed.find(" input ") == std::string::npos)
            options.input = "src dst\n";
        auto const result = run(FILECOPY, options);
        EXPECT_EQ(result.out, text(c.out)) << c.closed;
        EXPECT_EQ(diagnostic(result.err), diagnostic(c.err)) << c.closed;
        EXPECT_EQ(result.status, c.status) << c.closed;
        if (c.status == 0)
            EXPECT_TRUE(read_file(at("dst")) == source_bytes) << c.closed << ": dst is not a copy";
        else
            EXPECT_FALSE(fs::exists(at("dst"))) << c.closed;
    }
}

// Standard input non-blocking, with only part of a name there.
TEST_F(filecopy_with_nonblocking_pipes, reports_a_standard_input_that_fails_part_way)
{
    struct {
        std::string typed;
        std::string out;
        int status;
    } const cases[] = {{"sr", first_prompt, 1}, {"src cop", prompts, 2}};
    auto const before = files();
    for (auto const &c : cases) {
        auto const result = run(FILECOPY, {.input = c.typed, .directory = folder.path(), .nonblocking_input = true});
        EXPECT_EQ(result.out, c.out) << c.typed;
        EXPECT_EQ(result.err, scanf_error("filecopy", "Resource temporarily unavailable")) << c.typed;
        EXPECT_EQ(result.status, c.status) << c.typed;
        EXPECT_EQ(files(), before) << c.typed;
    }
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
    for (auto c : cases) {
        fs::remove(at("dst"));
        c.options.directory = folder.path();
        auto const result = run(FILECOPY, c.options);
        EXPECT_EQ(diagnostic(result.err), diagnostic(c.message)) << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_TRUE(read_file(at("dst")) == source_bytes) << c.name;
    }
}

// The cause is the first failed write's, whatever ran since: the failed
// prompts', not that of a message written after the copy.
TEST_F(filecopy_with_preloaded_buffering, lost_standard_output_line_buffered_or_unbuffered)
{
    for (char const *buffering : {"L", "0"}) {
        for (std::string const typed : {"nosuch dst\n", "src dst\n"}) {
            fs::remove(at("dst"));
            auto const result = run(FILECOPY, {.input = typed,
                                               .directory = folder.path(),
                                               .output_path = "/dev/full",
                                               .output_buffering = buffering});
            std::string const cause = typed == "nosuch dst\n" ? "filecopy: nosuch: No such file or directory\n" : "";
            EXPECT_EQ(result.err, cause + "filecopy: write error: No space left on device\n") << buffering << typed;
            EXPECT_EQ(result.status, typed == "src dst\n" ? 0 : 1) << buffering << typed;
        }
        EXPECT_TRUE(read_file(at("dst")) == source_bytes) << buffering;
    }
}

// A reader that leaves makes the prompts a write error, which does not end
// the program: the status still tells how the copy went.
TEST_F(filecopy_folder, goes_on_when_the_reader_of_its_messages_leaves)
{
    struct {
        std::string typed;
        std::string cause;
        int status;
    } const cases[] = {{"src dst\n", "", 0}, {"nosuch dst\n", "filecopy: nosuch: No such file or directory\n", 1}};
    for (auto const &c : cases) {
        auto const result = run(
            FILECOPY, {.input = c.typed, .directory = folder.path(), .output_reader_gone = true, .time_limit = 20s});
        EXPECT_FALSE(result.hung) << c.typed << "it hung";
        EXPECT_EQ(diagnostic(result.err), diagnostic(c.cause + "filecopy: write error: Broken pipe\n")) << c.typed;
        EXPECT_EQ(result.status, c.status) << c.typed;
    }
    EXPECT_TRUE(read_file(at("dst")) == source_bytes);
}

// An output pipe whose reader leaves mid-copy is a failed write of the copy.
TEST_F(filecopy_with_fifos, reports_an_output_fifo_whose_reader_leaves)
{
    write_file(at("big"), random_bytes());
    ASSERT_EQ(::mkfifo(at("ff").c_str(), 0600), 0);
    fifo_peer reader(at("ff"), O_RDONLY, [](int descriptor) {
        char ten[10];
        [[maybe_unused]] auto const n = ::read(descriptor, ten, sizeof ten);
    });
    auto const result = run(FILECOPY, {.input = "big ff\n", .directory = folder.path(), .time_limit = 20s});
    release_reader_of(at("ff"));
    reader.join();
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, text(prompts + "Can't write ff.\n"));
    EXPECT_EQ(result.err, "filecopy: ff: Broken pipe\n");
    EXPECT_EQ(result.status, 2);
}

// A file that is also one of the program's standard streams.
TEST_F(filecopy_folder, standard_streams_named_as_files)
{
    // A regular file as standard input is opened anew and read from its start.
    write_file(at("names"), "names copy\nmore lines\n");
    auto result = run(FILECOPY, {.input_path = at("names"), .directory = folder.path()});
    EXPECT_EQ(result.out, text(prompts + copied));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(at("copy")), "names copy\nmore lines\n");

    // An existing output while standard output is another file, a log: file
    // IDs that differ tell two files, though Wine places the log on no volume.
    write_file(at("log"), "");
    result = run(FILECOPY, {.input = "src old\n", .directory = folder.path(), .output_path = at("log")});
    EXPECT_EQ(read_file(at("log")), text(prompts + copied));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(read_file(at("old")) == source_bytes) << "old is not a copy";

    if (testing_windows_programs())
        return; // Wine gives an inherited standard stream no volume, so it matches no file by name
    // The output file as standard output would get the prompts over the copy.
    result = run(FILECOPY, {.input = "src res\n", .directory = folder.path(), .output_path = at("res")});
    EXPECT_EQ(read_file(at("res")), text(prompts + "res is the standard output.\n"));
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(read_file(at("src")) == source_bytes) << "the source was changed";

    // A device as both is what the user asked for.
    result = run(FILECOPY, {.input = "src /dev/null\n", .directory = folder.path(), .output_path = "/dev/null"});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// Devices named as the output, fenced: a copy of the device in the folder
// stands for the one in /dev, which a faulty program run as root could
// remove or replace (coreutils tests/cp/special-f.sh; FreeBSD cp_test chrdev).
TEST_F(filecopy_with_posix_file_tree, copies_into_a_device)
{
    if (::mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device file (not root): " << std::strerror(errno);
    auto const result = copy("src null\n");
    EXPECT_EQ(result.out, prompts + copied);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(fs::is_character_file(at("null"))) << "the device was replaced";
}

// A source that may be read but not written, such as a running program, is
// copied.
TEST_F(filecopy_with_permission_bits, copies_a_file_that_cannot_be_written)
{
    auto const result = copy("/proc/self/exe dst\n");
    EXPECT_EQ(result.out, prompts + copied);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(read_file(at("dst")) == read_file(program_file(FILECOPY))) << "dst is not a copy of the program";
}

// A folder of the test's own made a mount point, in a mount namespace of the
// test's own, that nothing mounted under it reaches any other namespace:
// bound onto itself and made private. Where the folder's mount is shared,
// the binding has already reached the mounts that share it, and is undone
// there too; no file system is mounted in it. An empty string says why not.
std::string private_mount_point(std::string const &folder)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return std::string("cannot mount (not root): ") + std::strerror(errno);
    std::ifstream mounts("/proc/self/mountinfo");
    bool shared = true; // until its line says otherwise
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mount_point, options, field;
        fields >> id >> parent >> device >> root >> mount_point >> options;
        if (mount_point != folder)
            continue;
        shared = false;
        while (fields >> field && field != "-")
            shared = shared || field.starts_with("shared:");
    }
    if (shared) {
        ::umount(folder.c_str());
        return "the mount that holds " + folder + " is shared with other mount namespaces, or cannot be told";
    }
    if (::mount(nullptr, folder.c_str(), nullptr, MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make a mount private: ") + std::strerror(errno);
    return "";
}

// Only a device and an inode number together name one file: files on two
// file systems may share the number. Two fresh file systems of their own
// hand out the same numbers to files made in the same order.
TEST(filecopy_with_mounts, copies_between_file_systems_whatever_their_inode_numbers)
{
    scratch_folder mounts;
    if (auto const why_not = private_mount_point(mounts.path()); !why_not.empty())
        GTEST_SKIP() << why_not;
    std::string const first = mounts.file("first");
    std::string const second = mounts.file("second");
    for (auto const &folder : {first, second}) {
        fs::create_directory(folder);
        ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    }
    write_file(first + "/data", "data on the first\n");
    write_file(second + "/copy", "an older copy\n");
    struct stat source;
    struct stat output;
    ASSERT_EQ(::stat((first + "/data").c_str(), &source), 0);
    ASSERT_EQ(::stat((second + "/copy").c_str(), &output), 0);
    ASSERT_EQ(source.st_ino, output.st_ino) << "the two files did not get one inode number";
    ASSERT_NE(source.st_dev, output.st_dev);

    auto const result = run(FILECOPY, {.input = first + "/data " + second + "/copy\n"});
    EXPECT_EQ(result.out, prompts + copied);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(second + "/copy"), "data on the first\n");
    for (auto const &folder : {first, second, mounts.path()})
        ::umount(folder.c_str());
}

// Endless input into an output that fails must end.
TEST(filecopy, ends_copying_endless_input_into_a_failing_output)
{
    auto const result = run(FILECOPY, {.input = "/dev/zero /dev/full\n", .time_limit = 5s});
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, text(prompts + "Can't write /dev/full.\n"));
    EXPECT_EQ(result.status, 2);
}

} // namespace
