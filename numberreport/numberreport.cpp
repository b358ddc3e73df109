// numberreport: asks for a number and prints the number report for it.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "numberreport/report.h"

int main()
{
    float base_value;
    int status = 0;

    // The prompt is flushed, to be seen before the program waits: not every
    // C library flushes standard output when standard input is read. The
    // cause of a prompt that is lost is kept from the read that follows.
    errno = 0;
    bool const prompt_lost = std::puts("Enter a number between 1 and 100: ") == EOF || std::fflush(stdout) == EOF;
    int const prompt_error = errno;

    errno = 0;
    int const numbers_read = std::scanf("%f", &base_value);
    // A failed read may have cut the number short. Some C libraries give no
    // cause (mingw-w64's scanf puts errno back).
    if (std::ferror(stdin)) {
        if (errno == 0)
            std::fputs("numberreport: read error\n", stderr);
        else
            std::perror("numberreport: read error");
        status = 1;
    } else if (numbers_read == 1) {
        print_number_report(make_number_report(base_value));
    } else {
        std::puts("No number was read.");
        status = 1;
    }

    // Closed, so that an error that only the close sees is reported too;
    // flushed first, since a close on Windows does not report a failed flush.
    // The cause is the lost prompt's, or else that of the last write that
    // failed, where the C runtime gave one.
    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {
        if (int const error = prompt_lost ? prompt_error : errno; error == 0)
            std::fputs("numberreport: write error\n", stderr);
        else
            std::fprintf(stderr, "numberreport: write error: %s\n", std::strerror(error));
        status = 1;
    }
    return status;
}
