// filecopy: asks for two file names and copies the first file into the second.

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "charcopy/platform.h"

// The longest name taken, in bytes: a longer one is refused. A macro, for
// scanf's width; every other number of a name's length follows from it.
#define NAME_LIMIT 63
#define TEXT_OF(number) #number
#define WIDTH_OF(number) TEXT_OF(number)

namespace {

constexpr int name_limit = NAME_LIMIT;

// Beside a message on standard output, its cause on standard error.
void say_why(char const *name, int error)
{
    if (name[0] == '\0')
        std::fputs("filecopy: no name was given\n", stderr);
    else if (error != 0)
        std::fprintf(stderr, "filecopy: %s: %s\n", name, std::strerror(error));
}

// The first write to standard output that failed, and its cause where the
// C runtime gave one.
struct lost_output {
    bool lost = false;
    int error = 0;
};

// How many of the first name_limit bytes of a longer name a line shows:
// all, or less a UTF-8 character that they cut in two, so that the line
// stays text. A character is 4 bytes at most: its lead byte is among the
// last 4.
int shown_of_long_name(char const *name)
{
    int lead = name_limit - 1;
    while (lead > name_limit - 4 && (static_cast<unsigned char>(name[lead]) & 0xC0) == 0x80)
        --lead;
    unsigned const first = static_cast<unsigned char>(name[lead]);
    int const needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return name_limit - lead < needed ? lead : name_limit;
}

// "Can't open NAME for reading." or "… for writing.", and why.
void cannot_open_for_reading(char const *name, int error)
{
    std::printf("Can't open %s for reading.\n", name);
    say_why(name, error);
}
void cannot_open_for_writing(char const *name, int error)
{
    std::printf("Can't open %s for writing.\n", name);
    say_why(name, error);
}

// Asks for a name and reads it into name, name_limit + 1 bytes; 0, or the status of a
// name that cannot be had. A name that the input never delivers stays
// empty, and no file can be opened by an empty name. The prompt is flushed,
// to be seen before the program waits: not every C library flushes standard
// output when standard input is read.
int read_name(char const *prompt, char *name, int failure, lost_output &output)
{
    long long start = 0;
    long long end = 0;
    int next_char = EOF;

    errno = 0;
    if ((std::fputs(prompt, stdout) == EOF || std::fflush(stdout) == EOF) && !output.lost)
        output = {true, errno};
    // Counted wide enough for any run of blanks before the name.
    errno = 0;
    if (std::scanf(" %lln%" WIDTH_OF(NAME_LIMIT) "s%lln", &start, name, &end) == 1)
        std::ungetc(next_char = std::getchar(), stdin);
    else
        end = start;
    if (std::ferror(stdin)) {
        // Some C libraries give no cause (mingw-w64's scanf puts errno back).
        if (errno == 0)
            std::fputs("filecopy: read error\n", stderr);
        else
            std::perror("filecopy: read error");
        return failure;
    }
    // A name cut at the limit is not the name that was typed, and a file
    // under it may be another one; its rest would be taken for the next name.
    if (next_char != EOF && !std::isspace(next_char)) {
        std::printf("Name %.*s... is longer than %d bytes.\n", shown_of_long_name(name), name, name_limit);
        return failure;
    }
    // Nor is a name cut at a NUL byte, which no file name holds,
    std::size_t const taken = std::strlen(name);
    if (static_cast<long long>(taken) != end - start) {
        std::printf("Name %s... holds a NUL byte.\n", name);
        return failure;
    }
    // nor one that the system would take for another.
    if (std::size_t const kept = name_bytes_taken(name); kept != taken) {
        std::printf("Name %.*s... holds a byte that is not UTF-8.\n", static_cast<int>(kept), name);
        return failure;
    }
    return 0;
}

// Opens the source; nullptr after saying why not. The names came through
// standard input, whose buffered rest is gone: a source that is the pipe
// that held them, or may be, is refused. It is told on the open file,
// opened without waiting (a FIFO with no writer left would be waited on
// for ever), and only then read.
std::FILE *open_source(char const *source_name, file_identity &source)
{
    int const descriptor = open_for_reading(source_name);
    int error = errno;
    if (descriptor >= 0 && (source = identity_of(descriptor)).kind == file_kind::directory)
        error = EISDIR;
    if (descriptor < 0 || source.kind == file_kind::directory) {
        cannot_open_for_reading(source_name, error);
        return nullptr;
    }
    file_identity const input = identity_of(stdin);
    if (one_file const verdict = is_one_file_of_kind(file_kind::pipe, source, input); verdict != one_file::no) {
        std::printf(verdict == one_file::yes ? "%s is the standard input that holds the names.\n"
                                             : "Can't tell whether %s is the standard input that holds the names.\n",
                    source_name);
        if (source.kind == file_kind::unknown)
            say_why(source_name, source.error);
        else
            say_why("standard input", input.error);
        return nullptr;
    }
    std::FILE *const source_file = stream_for_reading(descriptor);
    if (source_file == nullptr)
        cannot_open_for_reading(source_name, errno);
    return source_file;
}

// 0 where an existing output may be truncated: it is neither the source nor,
// where it is a regular file, standard output, which holds the prompts.
// Otherwise the status of the name whose file cannot be told apart, after
// saying why.
int refuse_existing_output(char const *source_name, file_identity const &source, char const *output_name,
                           file_identity const &output)
{
    if (one_file const verdict = is_one_file(source, output); verdict != one_file::no) {
        bool const source_untold = verdict == one_file::unknown && untold(source);
        std::printf(verdict == one_file::yes ? "%s and %s are the same file.\n"
                                             : "Can't tell whether %s and %s are the same file.\n",
                    source_name, output_name);
        if (verdict == one_file::unknown)
            say_why(source_untold ? source_name : output_name, source_untold ? source.error : output.error);
        return source_untold ? 1 : 2;
    }
    file_identity const standard_output = identity_of(stdout);
    if (one_file const verdict = is_one_file_of_kind(file_kind::regular, output, standard_output);
        verdict != one_file::no) {
        std::printf(verdict == one_file::yes ? "%s is the standard output.\n"
                                             : "Can't tell whether %s is the standard output.\n",
                    output_name);
        say_why("standard output", standard_output.error);
        return 2;
    }
    return 0;
}

// Opens the output without truncating it, and truncates an existing file
// only once it may be and its stream is made; a new file is made with the
// source's permissions. nullptr after saying why not, with status set.
std::FILE *open_output(char const *source_name, file_identity const &source, char const *output_name, int &status)
{
    bool created = false;
    int const descriptor = open_for_writing(output_name, created, source.permissions);
    file_identity output;
    status = 2;
    if (descriptor < 0) {
        cannot_open_for_writing(output_name, errno);
        return nullptr;
    }
    if (!created) {
        output = identity_of(descriptor);
        if (int const refused = refuse_existing_output(source_name, source, output_name, output); refused != 0) {
            status = refused;
            return nullptr;
        }
    }
    std::FILE *const output_file = binary_stream_for_writing(descriptor);
    if (output_file == nullptr || (output.kind == file_kind::regular && !truncate_to_empty(descriptor))) {
        cannot_open_for_writing(output_name, errno);
        // Nothing of a file that this run made is left behind; Windows
        // removes no file that is open.
        if (output_file == nullptr && created) {
            close_descriptor(descriptor);
            if (std::remove(output_name) != 0)
                std::fprintf(stderr, "filecopy: %s: cannot remove it again: %s\n", output_name, std::strerror(errno));
        }
        return nullptr;
    }
    return output_file;
}

// Copies the source into the output and closes both; 0, or the status of
// the file that failed, after saying so. Each cause is taken as its call
// fails, and the output is checked before the source is closed: closing a
// source may set errno too (a C library that seeks back on a pipe).
int copy(std::FILE *source_file, char const *source_name, std::FILE *output_file, char const *output_name)
{
    int current_char;

    errno = 0;
    while ((current_char = getc_unlocked(source_file)) != EOF)
        if (putc_unlocked(current_char, output_file) == EOF)
            break;
    int cause = errno;

    if (std::ferror(source_file)) {
        std::fclose(source_file);
        std::printf("Can't read %s.\n", source_name);
        say_why(source_name, cause);
        return 1;
    }
    // The output is flushed before it is closed: on Windows a close does not
    // report a flush that failed.
    bool written = !std::ferror(output_file);
    if (written && std::fflush(output_file) == EOF) {
        written = false;
        cause = errno;
    }
    std::fclose(source_file);
    if (written && std::fclose(output_file) == EOF) {
        written = false;
        cause = errno;
    }
    if (!written) {
        std::printf("Can't write %s.\n", output_name);
        say_why(output_name, cause);
        return 2;
    }
    return 0;
}

// The status tells how the copy went; lost prompts or messages are
// reported but do not change it. Standard output is closed, so that an
// error that only the close sees is reported too; flushed first, since a
// close on Windows does not report a failed flush. The cause is the lost
// prompt's, or else that of the last write that failed, where the C runtime
// gave one.
int finish(int status, lost_output const &output)
{
    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {
        if (int const error = output.lost ? output.error : errno; error == 0)
            std::fputs("filecopy: write error\n", stderr);
        else
            std::fprintf(stderr, "filecopy: write error: %s\n", std::strerror(error));
    }
    return status;
}

} // namespace

int main()
{
    char source_name[name_limit + 1] = "";
    char output_name[name_limit + 1] = "";
    file_identity source;
    lost_output output;
    int status;

    // A reader that leaves makes a write fail, and that is reported, rather
    // than ending the program before it can tell how the copy went. The
    // names come as bytes, unless typed at a console.
    writes_to_closed_pipes_fail();
    binary_unless_console(stdin);
    if (!standard_descriptors_taken()) {
        std::perror("filecopy: a closed standard stream cannot be kept from the files");
        return 2;
    }

    if ((status = read_name("Enter name of file to be copied: ", source_name, 1, output)) != 0 ||
        (status = read_name("Enter name of output file: ", output_name, 2, output)) != 0)
        return finish(status, output);

    std::FILE *const source_file = open_source(source_name, source);
    if (source_file == nullptr)
        return finish(1, output);
    std::FILE *const output_file = open_output(source_name, source, output_name, status);
    if (output_file == nullptr)
        return finish(status, output);

    if ((status = copy(source_file, source_name, output_file, output_name)) == 0)
        std::puts("File has been copied.");
    return finish(status, output);
}
