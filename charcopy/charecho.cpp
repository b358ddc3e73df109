// charecho: copies standard input to standard output one character at a time.

#include <cstdio>

#include "charcopy/platform.h"

int main()
{
    int current_char;

    binary_unless_console(stdin);
    binary_unless_console(stdout);

    // A file that is both would be read back as it is written, without end.
    // An empty one is no loop.
    file_identity const input = identity_of(stdin);
    if (input.kind == file_kind::regular && same_file(input, identity_of(stdout)) && std::getchar() != EOF) {
        std::fputs("charecho: input is the output\n", stderr);
        return 1;
    }

    // One thread and no locks to take: the unlocked calls are the same
    // buffered character routines without the per-call locking.
    while ((current_char = getchar_unlocked()) != EOF)
        if (putchar_unlocked(current_char) == EOF)
            break;

    if (std::ferror(stdin)) {
        std::perror("charecho: read error");
        return 1;
    }
    if (std::fflush(stdout) == EOF || std::ferror(stdout)) {
        std::perror("charecho: write error");
        return 1;
    }
    return 0;
}
