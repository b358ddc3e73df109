// charecho: copies standard input to standard output one character at a time.

#include <cstdio>

int main()
{
    int current_char;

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
