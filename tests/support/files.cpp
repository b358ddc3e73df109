// The files of the tests: a scratch folder, a file's bytes, and a FIFO's
// waiting reader let go.
#include "runner.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

scratch_folder::scratch_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "progtest.XXXXXX").string();
    // mkdtemp writes the new folder's name over the X's in pattern itself, so path_ is taken from
    // it only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

scratch_folder::~scratch_folder()
{
    // With an error code, remove_all does not throw a failed removal out of the destructor, which
    // would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(std::string const &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(std::string const &path, std::string const &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open or write too; a flush left to the destructor would fail unnoticed.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

void release_reader_of(std::string const &fifo)
{
    // This open lets a waiting reader's open return, and the close gives it end of file; without a
    // reader, O_NONBLOCK makes it fail at once.
    int const fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
}
