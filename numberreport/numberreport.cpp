// numberreport: asks for a number and prints the number report for it.

#include <cerrno>
#include <cstdio>

#include "numberreport/report.h"

int main()
{
    float base_value;
    int status = 0;

    std::puts("Enter a number between 1 and 100: ");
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
    if (std::fflush(stdout) == EOF || std::ferror(stdout) || std::fclose(stdout) == EOF) {
        std::perror("numberreport: write error");
        status = 1;
    }
    return status;
}
