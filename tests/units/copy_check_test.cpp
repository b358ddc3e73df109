// The decision whether two open files may be one, over every kind of
// identity that a platform gives.
#include "charcopy/copy_check.h"

#include <gtest/gtest.h>

#include <ostream>

// A verdict as a failing row shows it, by its name.
void PrintTo(one_file verdict, std::ostream *os)
{
    *os << (verdict == one_file::yes ? "yes" : verdict == one_file::no ? "no" : "unknown");
}

namespace {

using enum file_kind;

file_identity posix(file_kind kind, unsigned long long device, unsigned long long inode)
{
    return {kind, 0, 64, device, {inode}};
}
// A Windows 128-bit file ID, its two halves, on a volume.
file_identity file_id(unsigned long long volume, unsigned long long low, unsigned long long high)
{
    return {regular, 0, 128, volume, {low, high}};
}
// A Windows 64-bit file index, on a volume.
file_identity file_index(unsigned long long volume, unsigned long long index)
{
    return {regular, 0, 64, volume, {index}};
}
file_identity no_index(file_kind kind) { return {kind}; }

struct identity_case {
    char const *name;
    file_identity a;
    file_identity b;
    one_file expected;
};

void PrintTo(identity_case const &c, std::ostream *os) { *os << c.name; }

class is_one_file_case : public testing::TestWithParam<identity_case> {};

TEST_P(is_one_file_case, either_way_round)
{
    auto const &c = GetParam();
    EXPECT_EQ(is_one_file(c.a, c.b), c.expected);
    EXPECT_EQ(is_one_file(c.b, c.a), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    copy_check, is_one_file_case,
    testing::Values(
        identity_case{"same_device_and_inode", posix(regular, 8, 12), posix(regular, 8, 12), one_file::yes},
        identity_case{"other_inode", posix(regular, 8, 12), posix(regular, 8, 13), one_file::no},
        identity_case{"same_inode_on_another_device", posix(regular, 8, 12), posix(regular, 9, 12), one_file::no},
        identity_case{"kinds_differ", posix(regular, 8, 12), posix(pipe, 8, 12), one_file::no},
        identity_case{"one_pipe", posix(pipe, 0x0e, 7), posix(pipe, 0x0e, 7), one_file::yes},
        identity_case{"one_folder", posix(directory, 8, 2), posix(directory, 8, 2), one_file::yes},
        identity_case{"closed_against_a_file", {closed}, posix(regular, 8, 12), one_file::no},
        identity_case{"closed_against_unknown", {closed}, {unknown}, one_file::no},
        identity_case{"both_closed", {closed}, {closed}, one_file::no},
        identity_case{"unknown_against_a_file", {unknown, 5}, posix(regular, 8, 12), one_file::unknown},
        identity_case{"unknown_against_a_pipe", {unknown}, posix(pipe, 8, 12), one_file::unknown},
        identity_case{"both_unknown", {unknown}, {unknown}, one_file::unknown},
        // Windows: files with no index cannot be told apart, but devices,
        // on which nothing is truncated or read back.
        identity_case{"no_index_files", no_index(regular), file_id(7, 1, 0), one_file::unknown},
        // A file without an index on a volume that is told, against a told
        // one on another volume: the other volume does not tell them apart.
        identity_case{"no_index_on_a_told_volume", {regular, 0, 0, 9, {}}, file_index(7, 5), one_file::unknown},
        identity_case{"no_index_pipes", no_index(pipe), no_index(pipe), one_file::unknown},
        identity_case{"no_index_devices", no_index(other), no_index(other), one_file::no},
        identity_case{"file_ids_equal", file_id(7, 1, 2), file_id(7, 1, 2), one_file::yes},
        identity_case{"file_ids_differ_in_the_low_half", file_id(7, 1, 2), file_id(7, 3, 2), one_file::no},
        identity_case{"file_ids_differ_in_the_high_half", file_id(7, 1, 2), file_id(7, 1, 3), one_file::no},
        identity_case{"file_ids_equal_on_two_volumes", file_id(7, 1, 2), file_id(8, 1, 2), one_file::no},
        // A volume of 0 cannot be told: different IDs still tell two
        // files, equal ones do not tell one.
        identity_case{"file_ids_differ_one_volume_untold", file_id(0, 1, 2), file_id(7, 3, 2), one_file::no},
        identity_case{"file_ids_differ_both_volumes_untold", file_id(0, 1, 2), file_id(0, 1, 3), one_file::no},
        identity_case{"file_ids_equal_one_volume_untold", file_id(0, 1, 2), file_id(7, 1, 2), one_file::unknown},
        identity_case{"file_ids_equal_both_volumes_untold", file_id(0, 1, 2), file_id(0, 1, 2), one_file::unknown},
        identity_case{"file_indexes_equal", file_index(7, 5), file_index(7, 5), one_file::yes},
        identity_case{"file_indexes_differ", file_index(7, 5), file_index(7, 6), one_file::no},
        identity_case{"file_indexes_differ_volume_untold", file_index(0, 5), file_index(7, 6), one_file::no},
        // A 128-bit ID against a 64-bit index (NTFS against FAT): not
        // comparable, but volumes whose serial numbers differ in the low 32
        // bits, which both forms share, are two volumes.
        identity_case{"id_against_index_on_other_volumes", file_id(0x100000007, 5, 0), file_index(8, 5), one_file::no},
        identity_case{"id_against_index_on_one_volume", file_id(0x100000007, 5, 0), file_index(7, 5),
                      one_file::unknown},
        identity_case{"id_against_index_volume_untold", file_id(0, 5, 0), file_index(8, 5), one_file::unknown}),
    [](auto const &info) { return std::string(info.param.name); });

// Where a check applies to files of one kind alone: the names' pipe against
// a source, a file that is both standard input and output, an output that is
// standard output.
TEST(copy_check, of_a_kind_applies_only_where_both_may_be_of_it)
{
    struct {
        char const *name;
        file_kind kind;
        file_identity a;
        file_identity b;
        one_file expected;
    } const cases[] = {
        {"both_of_it", pipe, posix(pipe, 0x0e, 7), posix(pipe, 0x0e, 7), one_file::yes},
        {"both_of_it_but_two", pipe, posix(pipe, 0x0e, 7), posix(pipe, 0x0e, 8), one_file::no},
        {"one_of_another_kind", pipe, posix(regular, 8, 7), posix(pipe, 8, 7), one_file::no},
        {"one_unknown", pipe, {unknown}, posix(pipe, 0x0e, 7), one_file::unknown},
        {"unknown_against_another_kind", regular, {unknown}, posix(pipe, 0x0e, 7), one_file::no},
        {"both_unknown", regular, {unknown}, {unknown}, one_file::unknown},
        {"one_closed", regular, {closed}, posix(regular, 8, 7), one_file::no},
    };
    for (auto const &c : cases) {
        EXPECT_EQ(is_one_file_of_kind(c.kind, c.a, c.b), c.expected) << c.name;
        EXPECT_EQ(is_one_file_of_kind(c.kind, c.b, c.a), c.expected) << c.name;
    }
}

TEST(copy_check, a_file_without_an_index_is_untold)
{
    EXPECT_TRUE(untold({unknown}));
    EXPECT_TRUE(untold(no_index(regular)));
    EXPECT_FALSE(untold(file_index(0, 5)));
    EXPECT_FALSE(untold(file_id(7, 0, 1)));
}

} // namespace
