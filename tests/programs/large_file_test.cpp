// filecopy and files over 2 GiB: without 64-bit file offsets a 32-bit
// program can neither tell such a file apart from another nor read it.
#include "copying.h"
#include "fifo_peer.h"
#include "runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Whether a program is built for a 32-bit processor: its ELF class.
bool is_32_bit_program(std::string const &path)
{
    std::string const start = read_file(path).substr(0, 5);
    return start.size() == 5 &&
           start.compare(0, 4,
                         "\x7f"
                         "ELF") == 0 &&
           start[4] == 1;
}

// A file over 2 GiB, empty but for a few marks around the 2 GiB boundary and
// at its end, whose blocks take no room.
class large_file {
public:
    explicit large_file(std::string path, long long size)
        : path_(std::move(path)), marks_{0, (1LL << 31) - 1, 1LL << 31, size - 1}
    {
        int const fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        for (long long at : marks_)
            EXPECT_EQ(::pwrite(fd, "M", 1, at), 1);
        ::close(fd);
    }

    // Whether the file is still as it was made.
    bool intact() const
    {
        struct stat info;
        if (::stat(path_.c_str(), &info) != 0 || info.st_size != marks_.back() + 1)
            return false;
        int const fd = ::open(path_.c_str(), O_RDONLY);
        char mark = 0;
        bool marked = true;
        for (long long at : marks_)
            marked = marked && ::pread(fd, &mark, 1, at) == 1 && mark == 'M';
        ::close(fd);
        return marked;
    }

    // Whether what fd reads to its end is the file, byte for byte.
    bool copied_to(int fd) const
    {
        long long offset = 0;
        std::size_t next_mark = 0;
        std::vector<char> buffer(1 << 16);
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0; offset += n)
            for (ssize_t i = 0; i < n; ++i) {
                bool const marked = next_mark < marks_.size() && offset + i == marks_[next_mark];
                if (buffer[i] != (marked ? 'M' : '\0'))
                    return false;
                next_mark += marked;
            }
        return offset == marks_.back() + 1 && next_mark == marks_.size();
    }

private:
    std::string path_;
    std::vector<long long> marks_;
};

TEST(filecopy, refuses_a_file_over_2_gib_named_twice)
{
    scratch_folder folder;
    large_file const big(folder.file("big"), 3LL << 30);
    auto const result = run(FILECOPY, {.input = "big big\n", .directory = folder.path()});
    EXPECT_EQ(result.out, text(prompts + "big and big are the same file.\n"));
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(big.intact()) << "big was changed";
}

TEST(filecopy_with_thirty_two_bits, copies_a_file_over_2_gib)
{
    ASSERT_TRUE(is_32_bit_program(program_file(FILECOPY))) << "registered for 32-bit programs alone";
    scratch_folder folder;
    large_file const big(folder.file("big"), (1LL << 31) + (1 << 16));
    // Into a pipe that checks it as it comes, so that the copy takes no room.
    ASSERT_EQ(::mkfifo(folder.file("copy").c_str(), 0600), 0);
    bool whole = false;
    fifo_peer reader(folder.file("copy"), O_RDONLY, [&](int descriptor) { whole = big.copied_to(descriptor); });
    auto const result = run(FILECOPY, {.input = "big copy\n", .directory = folder.path(), .time_limit = 300s});
    release_reader_of(folder.file("copy"));
    reader.join();
    EXPECT_EQ(result.out, text(prompts + copied));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(whole) << "the copy is not the file";
}

} // namespace

namespace {

// Over 2^31 blanks before the names: what is counted of them fits, and the
// names are read whole.
TEST(filecopy_with_native_speed, reads_names_after_more_blanks_than_an_int_counts)
{
    scratch_folder folder;
    write_file(folder.file("src"), "copied\n");
    {
        std::ofstream names(folder.file("names"), std::ios::binary);
        std::string const blanks(1 << 20, ' ');
        for (int i = 0; i < 2048; ++i)
            names << blanks;
        names << "     src dst\n";
    }
    auto const result =
        run(FILECOPY, {.input_path = folder.file("names"), .directory = folder.path(), .time_limit = 600s});
    EXPECT_EQ(result.out, text(prompts + copied));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(folder.file("dst")), "copied\n");
}

} // namespace
