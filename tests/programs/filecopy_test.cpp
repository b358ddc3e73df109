// filecopy, the copy itself: what each pair of names ends as, and bytes of
// every kind, megabytes of them, copied exactly or reported where the
// output fails. The names, the special files and the standard streams that
// a user may hand it have files of their own (filecopy_*.cpp).
#include "copying.h"
#include "fifo_peer.h"
#include "filecopy_folder.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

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

// Endless input into an output that fails must end.
TEST(filecopy, ends_copying_endless_input_into_a_failing_output)
{
    auto const result = run(FILECOPY, {.input = "/dev/zero /dev/full\n", .time_limit = 5s});
    EXPECT_FALSE(result.hung) << "it hung";
    EXPECT_EQ(result.out, text(prompts + "Can't write /dev/full.\n"));
    EXPECT_EQ(result.status, 2);
}

} // namespace
