// charecho: copies standard input to standard output one character at a time.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "charcopy/platform.h"

int main()
{
    int current_char;

    binary_unless_console(stdin);
    binary_unless_console(stdout);

    // A file that is both would be read back as it is written, without end;
    // so may a file whose identity cannot be told. An empty one is no loop.
    file_identity const input = identity_of(stdin);
    file_identity const output = identity_of(stdout);
    if (one_file const verdict = is_one_file_of_kind(file_kind::regular, input, output); verdict != one_file::no) {
        if ((current_char = std::getchar()) != EOF) {
            int const error = input.kind == file_kind::unknown ? input.error : output.error;
            if (verdict == one_file::yes)
                std::fputs("charecho: input is the output\n", stderr);
            else if (error == 0)
                std::fputs("charecho: cannot tell whether the input is the output\n", stderr);
            else
                std::fprintf(stderr, "charecho: cannot tell whether the input is the output: %s\n",
                             std::strerror(error));
            return 1;
        }
    }

    // One thread and no locks to take: the unlocked calls are the same
    // buffered character routines without the per-call locking.
    if (!std::ferror(stdin))
        while ((current_char = getchar_unlocked()) != EOF)
            if (putchar_unlocked(current_char) == EOF)
                break;

    if (std::ferror(stdin)) {
        std::perror("charecho: read error");
        return 1;
    }
    // Closed, so that an error that only the close sees is reported too;
    // flushed first, since a close on Windows does not report a failed flush.
    // A close that finds no file loses nothing where nothing was written
    // (standard output closed from the start and an empty input): the other
    // programs always write, and a closed output fails their flush first.
    // errno holds the cause of the last write that failed, where the C
    // runtime gave one.
    if (std::fflush(stdout) == EOF || std::ferror(stdout) || (std::fclose(stdout) == EOF && errno != EBADF)) {
        if (errno == 0)
            std::fputs("charecho: write error\n", stderr);
        else
            std::perror("charecho: write error");
        return 1;
    }
    return 0;
}
